#include "image/png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace image {
namespace {

constexpr size_t kSignatureSize = 8;

struct Input {
  const uint8_t* Data;
  size_t Size;
  size_t Pos;
};

struct ErrorSink {
  char Message[160];
};

// libpng leaves a failed call by longjmp to the setjmp of the step below;
// its words are kept for the message.
void OnError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
  std::snprintf(sink->Message, sizeof sink->Message, "%s", message);
  png_longjmp(png, 1);
}
// The terminal is the program's screen: nothing goes to standard error.
void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep out, size_t count) {
  auto* in = static_cast<Input*>(png_get_io_ptr(png));
  if (in->Size - in->Pos < count) png_error(png, "the file ends early");
  std::memcpy(out, in->Data + in->Pos, count);
  in->Pos += count;
}

void WriteBytes(png_structp png, png_bytep data, size_t count) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), count);
}
void FlushNothing(png_structp) {}

// Each step libpng may leave by longjmp is a function of its own whose
// frame holds nothing that needs destroying.
bool ReadHeader(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  return true;
}

// Whatever the file's bit depth and colour type: 8-bit red, green, blue,
// alpha (opaque where the file has no transparency), not interlaced.
bool AskForRgba(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  const png_byte type = png_get_color_type(png, info);
  const png_byte depth = png_get_bit_depth(png, info);
  if (depth == 16) png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if ((type & PNG_COLOR_MASK_COLOR) == 0 && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  const bool alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(png);
  if ((type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return png_get_rowbytes(png, info) == static_cast<size_t>(png_get_image_width(png, info)) * 4;
}

bool ReadPixels(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

bool ReadRow(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

// Dark when the colour laid over white is below half brightness:
// luma (weights in thousandths) * alpha + white * (255 - alpha) < 127.5 * 255.
bool Dark(const uint8_t* rgba) {
  const uint32_t luma = 299u * rgba[0] + 587u * rgba[1] + 114u * rgba[2];
  const uint32_t a = rgba[3];
  const uint64_t over = static_cast<uint64_t>(luma) * a + 255000ull * (255 - a);
  return 2 * over < 255000ull * 255;
}

struct ReadStructs {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  ~ReadStructs() { png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr); }
};

bool WriteAll(png_structp png, png_infop info, const Bitmap& b, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, b.Width, b.Height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The bitmap's rows as they are: leftmost pixel in the low bit, 1 dark;
  // PNG's grey is leftmost in the high bit, 1 white.
  png_set_packswap(png);
  png_set_invert_mono(png);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool LooksLikePng(const uint8_t* data, size_t size) {
  return size >= kSignatureSize && png_sig_cmp(data, 0, kSignatureSize) == 0;
}

PngRead DecodePng(const uint8_t* data, size_t size, bool (*fits)(uint32_t width, uint32_t height)) {
  PngRead out;
  if (!LooksLikePng(data, size)) return out;
  out.Fault = PngFault::Damaged;
  ErrorSink sink{};
  ReadStructs s;
  s.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
  if (s.Png == nullptr) return out;
  s.Info = png_create_info_struct(s.Png);
  if (s.Info == nullptr) return out;
  Input in{data, size, 0};
  png_set_read_fn(s.Png, &in, ReadBytes);
  // The size allowed is the caller's to say, with a message of its own.
  png_set_user_limits(s.Png, 0x7FFFFFFF, 0x7FFFFFFF);
  // Only the header, the palette, the transparency and the pixels matter:
  // every other chunk (text, colour profiles, ...) is skipped unread, so
  // that no length a file claims makes libpng take memory for it.
  png_set_keep_unknown_chunks(s.Png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_chunk_malloc_max(s.Png, 1 << 20);
  if (!ReadHeader(s.Png, s.Info)) {
    out.Detail = sink.Message;
    return out;
  }
  out.Width = png_get_image_width(s.Png, s.Info);
  out.Height = png_get_image_height(s.Png, s.Info);
  if (!fits(out.Width, out.Height)) {
    out.Fault = PngFault::TooLarge;
    return out;
  }
  if (!AskForRgba(s.Png, s.Info)) {
    out.Detail = sink.Message;
    return out;
  }
  // A picture sent row by row needs one row in memory; an interlaced one
  // comes in passes over the whole of it. Left uninitialised: libpng fills
  // every pixel, or the picture is not taken.
  const size_t stride = static_cast<size_t>(out.Width) * 4;
  const bool interlaced = png_get_interlace_type(s.Png, s.Info) != PNG_INTERLACE_NONE;
  const uint32_t held = interlaced ? out.Height : 1;
  std::unique_ptr<uint8_t[]> pixels(new uint8_t[stride * held]);
  std::vector<png_bytep> rows(held);
  for (uint32_t y = 0; y < held; ++y) rows[y] = pixels.get() + y * stride;
  Bitmap picture = BlankBitmap(out.Width, out.Height);
  if (interlaced && !ReadPixels(s.Png, rows.data())) {
    out.Detail = sink.Message;
    return out;
  }
  for (uint32_t y = 0; y < out.Height; ++y) {
    if (!interlaced && !ReadRow(s.Png, rows[0])) {
      out.Detail = sink.Message;
      return out;
    }
    const uint8_t* row = rows[interlaced ? y : 0];
    for (uint32_t x = 0; x < out.Width; ++x)
      if (Dark(row + 4 * static_cast<size_t>(x))) picture.Set(x, y);
  }
  // What follows the pixels (text, time, the end chunk) is not read: a
  // picture whose last chunks were lost is still the picture.
  out.Picture = std::move(picture);
  out.Fault = PngFault::None;
  return out;
}

std::string EncodePng(const Bitmap& b) {
  std::string file;
  if (b.Width == 0 || b.Height == 0) return file;
  ErrorSink sink{};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
  if (png == nullptr) return file;
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows(b.Height);
  for (uint32_t y = 0; y < b.Height; ++y)
    rows[y] = const_cast<png_bytep>(b.Bits.data() + static_cast<size_t>(y) * b.RowBytes);
  png_set_write_fn(png, &file, WriteBytes, FlushNothing);
  const bool written = info != nullptr && WriteAll(png, info, b, rows.data());
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!written) file.clear();
  return file;
}

}  // namespace image
