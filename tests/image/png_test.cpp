// PNG files to bitmaps and back: every bit depth and colour type libpng
// reads, with and without transparency, interlaced or not, gives the same
// bitmap; the threshold is at half brightness laid over white; damaged and
// oversized files are refused.
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "image/png.h"

namespace {

// What each pixel of the test picture is: a dark or a light colour, a
// colour the file says is transparent (light, whatever its colour), and
// with an alpha channel black at two opacities (over white: 55, dark; 155,
// light).
enum Role : uint8_t { D, L, T, A200, A100 };
constexpr int kWidth = 11, kHeight = 4;
const Role kPicture[kHeight][kWidth] = {
    {D, L, D, D, L, L, T, D, A200, A100, D},
    {L, D, T, L, D, A200, L, D, L, T, L},
    {D, D, D, L, L, L, A100, T, D, D, L},
    {T, L, A200, D, L, D, L, D, A100, L, D},
};

bool RoleIsDark(Role r) { return r == D || r == A200; }

image::Bitmap Expected() {
  image::Bitmap b = image::BlankBitmap(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (RoleIsDark(kPicture[y][x])) b.Set(x, y);
  return b;
}

// A file format to write the picture in: the samples each role gets.
struct Format {
  const char* Name;
  int ColorType, Depth;
  bool Transparency;  // tRNS for grey, colour and palette; alpha types always have it
  bool Interlaced = false;
};

struct Rgba {
  uint16_t R, G, B, A;
};

bool HasAlpha(const Format& f) { return (f.ColorType & PNG_COLOR_MASK_ALPHA) != 0; }
bool IsGrey(const Format& f) {
  return (f.ColorType & PNG_COLOR_MASK_COLOR) == 0 && f.ColorType != PNG_COLOR_TYPE_PALETTE;
}
Rgba Grey(uint16_t v) { return Rgba{v, v, v, 0xFFFF}; }
// Black at an opacity out of 255, at full scale of the depth.
Rgba Black(const Format& f, unsigned opacity) {
  return {0, 0, 0, static_cast<uint16_t>(opacity * ((1u << f.Depth) - 1) / 255)};
}

// Dark and light just either side of half: 127/128 of 255, 32767/32768 of
// 65535; 1 of 3 and 7 of 15 for the small depths. One bit leaves no third
// grey for a transparent key: the key is then the light one.
Rgba GreySample(const Format& f, Role r) {
  const uint16_t dark = f.Depth == 1 ? 0 : f.Depth == 2 ? 1 : f.Depth == 4 ? 7 : f.Depth == 8 ? 127 : 32767;
  const uint16_t light = static_cast<uint16_t>(f.Depth == 1 ? 1 : dark + 1);
  switch (r) {
    case D: return Grey(dark);
    case L: return Grey(light);
    case T: return f.Depth == 1 && !HasAlpha(f) ? Grey(1) : Rgba{0, 0, 0, 0};
    case A200: return HasAlpha(f) ? Black(f, 200) : Grey(dark);
    case A100: return HasAlpha(f) ? Black(f, 100) : Grey(light);
  }
  return {};
}

// Pure red (luma 76) is dark, pure green (150) light; the transparent one
// is blue (29, dark if it were shown).
Rgba ColourSample(const Format& f, Role r) {
  const auto max = static_cast<uint16_t>((1u << f.Depth) - 1);
  switch (r) {
    case D: return {max, 0, 0, max};
    case L: return {0, max, 0, max};
    case T: return {0, 0, max, 0};
    case A200: return HasAlpha(f) ? Black(f, 200) : Rgba{max, 0, 0, max};
    case A100: return HasAlpha(f) ? Black(f, 100) : Rgba{0, max, 0, max};
  }
  return {};
}

// The samples of a role; a tRNS key is the colour T uses.
Rgba Sample(const Format& f, Role r) {
  if (!f.Transparency && r == T) r = L;
  return IsGrey(f) ? GreySample(f, r) : ColourSample(f, r);
}

// Palette index 0 dark, 1 light, 2 the transparent one, 3 and 4 black at
// the two opacities, as far as the depth has room (else dark or light).
constexpr int PaletteEntries(int depth) { return depth == 1 ? 2 : depth == 2 ? 4 : 5; }
int PaletteIndex(const Format& f, Role r) {
  if (!f.Transparency) return RoleIsDark(r) ? 0 : 1;
  const int index = r == D ? 0 : r == L ? 1 : r == T ? 2 : r == A200 ? 3 : 4;
  if (f.Depth == 1) return r == D || r == A200 ? 0 : 1;  // the light entry is the transparent one
  return index < PaletteEntries(f.Depth) ? index : 1;
}

void Append(png_structp png, png_bytep data, size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), n);
}

// Packs samples of depth bits, most significant first, as PNG rows hold them.
void PutSample(std::vector<uint8_t>& row, size_t& bit, uint16_t v, int depth) {
  if (depth == 16) {
    row[bit / 8] = static_cast<uint8_t>(v >> 8);
    row[bit / 8 + 1] = static_cast<uint8_t>(v);
  } else {
    row[bit / 8] |= static_cast<uint8_t>(v << (8 - depth - bit % 8));
  }
  bit += depth;
}

bool WriteRows(png_structp png, png_infop info, std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  return true;
}

void SetPaletteAndKey(png_structp png, png_infop info, const Format& f) {
  if (f.ColorType == PNG_COLOR_TYPE_PALETTE) {
    png_color colours[5] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}, {0, 0, 0}};
    const int entries = PaletteEntries(f.Depth);
    png_set_PLTE(png, info, colours, entries);
    png_byte alpha[5] = {255, 255, 0, 200, 100};
    png_byte alpha1[2] = {255, 0};
    if (f.Transparency) png_set_tRNS(png, info, f.Depth == 1 ? alpha1 : alpha, entries, nullptr);
  } else if (f.Transparency && !HasAlpha(f)) {
    const Rgba t = Sample(f, T);
    png_color_16 key{};
    key.gray = key.red = t.R;
    key.green = t.G;
    key.blue = t.B;
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
}

std::vector<uint8_t> PackedRow(const Format& f, int y, size_t rowBytes) {
  std::vector<uint8_t> row(rowBytes);
  size_t bit = 0;
  for (int x = 0; x < kWidth; ++x) {
    const Role r = kPicture[y][x];
    if (f.ColorType == PNG_COLOR_TYPE_PALETTE) {
      PutSample(row, bit, static_cast<uint16_t>(PaletteIndex(f, r)), f.Depth);
      continue;
    }
    const Rgba s = Sample(f, r);
    PutSample(row, bit, s.R, f.Depth);
    if (!IsGrey(f)) {
      PutSample(row, bit, s.G, f.Depth);
      PutSample(row, bit, s.B, f.Depth);
    }
    if (HasAlpha(f)) PutSample(row, bit, s.A, f.Depth);
  }
  return row;
}

std::string Write(const Format& f) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, Append, nullptr);
  png_set_IHDR(png, info, kWidth, kHeight, f.Depth, f.ColorType,
               f.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  SetPaletteAndKey(png, info, f);
  const size_t rowBytes = (static_cast<size_t>(kWidth) * png_get_channels(png, info) * f.Depth + 7) / 8;
  std::vector<std::vector<uint8_t>> data;
  std::vector<png_bytep> rows;
  for (int y = 0; y < kHeight; ++y) data.push_back(PackedRow(f, y, rowBytes));
  for (auto& row : data) rows.push_back(row.data());
  const bool ok = WriteRows(png, info, rows);
  png_destroy_write_struct(&png, &info);
  return ok ? out : std::string();
}

bool AnySize(uint32_t, uint32_t) { return true; }

std::string Shown(const image::Bitmap& b) {
  std::string s;
  for (uint32_t y = 0; y < b.Height; ++y) {
    for (uint32_t x = 0; x < b.Width; ++x) s += b.At(x, y) ? '#' : '.';
    s += '\n';
  }
  return s;
}

image::PngRead Decode(const std::string& file, bool (*fits)(uint32_t, uint32_t) = AnySize) {
  return image::DecodePng(reinterpret_cast<const uint8_t*>(file.data()), file.size(), fits);
}

TEST(Png, EveryDepthAndColourTypeGivesTheSameBitmap) {
  std::vector<Format> formats;
  for (int depth : {1, 2, 4, 8, 16})
    for (bool t : {false, true}) formats.push_back({"grey", PNG_COLOR_TYPE_GRAY, depth, t});
  for (int depth : {8, 16}) {
    for (bool t : {false, true}) formats.push_back({"rgb", PNG_COLOR_TYPE_RGB, depth, t});
    formats.push_back({"grey+alpha", PNG_COLOR_TYPE_GRAY_ALPHA, depth, true});
    formats.push_back({"rgba", PNG_COLOR_TYPE_RGB_ALPHA, depth, true});
  }
  for (int depth : {1, 2, 4, 8})
    for (bool t : {false, true}) formats.push_back({"palette", PNG_COLOR_TYPE_PALETTE, depth, t});
  formats.push_back({"grey, interlaced", PNG_COLOR_TYPE_GRAY, 1, false, true});
  formats.push_back({"palette, interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true});
  formats.push_back({"rgba, interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, true});

  const std::string want = Shown(Expected());
  for (const Format& f : formats) {
    SCOPED_TRACE(std::string(f.Name) + " " + std::to_string(f.Depth) + (f.Transparency ? " transparent" : ""));
    const std::string file = Write(f);
    ASSERT_FALSE(file.empty());
    image::PngRead r = Decode(file);
    ASSERT_EQ(r.Fault, image::PngFault::None) << r.Detail;
    EXPECT_EQ(Shown(r.Picture), want);
    EXPECT_EQ(r.Picture.Bits, Expected().Bits);  // the bits right of the width clear
  }
}

TEST(Png, WrittenAsOneBitGreyAndReadBackTheSame) {
  for (uint32_t w : {1u, 7u, 8u, 9u, 131u})
    for (uint32_t h : {1u, 3u, 64u}) {
      image::Bitmap b = image::BlankBitmap(w, h);
      for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
          if ((x * 7 + y * 3) % 5 < 2) b.Set(x, y);
      const std::string file = image::EncodePng(b);
      ASSERT_GE(file.size(), 33u);
      EXPECT_EQ(static_cast<uint8_t>(file[24]), 1) << "bit depth";
      EXPECT_EQ(static_cast<uint8_t>(file[25]), PNG_COLOR_TYPE_GRAY) << "colour type";
      image::PngRead r = Decode(file);
      ASSERT_EQ(r.Fault, image::PngFault::None) << r.Detail;
      EXPECT_EQ(Shown(r.Picture), Shown(b)) << w << " x " << h;
    }
  EXPECT_TRUE(image::EncodePng(image::BlankBitmap(0, 5)).empty());
}

bool AtMost100(uint32_t w, uint32_t h) { return static_cast<uint64_t>(w) * h <= 100; }

TEST(Png, DamagedNotPngAndTooLarge) {
  const std::string good = Write({"grey", PNG_COLOR_TYPE_GRAY, 8, false});
  std::string badCrc = good;
  badCrc[29] ^= 1;  // inside IHDR's CRC
  std::string badData = good;
  const size_t idat = good.find("IDAT");
  badData[idat + 6] ^= 0x55;  // the compressed pixels
  struct {
    const char* What;
    std::string File;
    image::PngFault Fault;
  } cases[] = {
      {"as written", good, image::PngFault::None},
      {"empty", "", image::PngFault::NotPng},
      {"a GROB", "HPHP48-R\x1E\x2B", image::PngFault::NotPng},
      {"the signature alone", good.substr(0, 8), image::PngFault::Damaged},
      {"cut in the pixels", good.substr(0, idat + 10), image::PngFault::Damaged},
      {"a header CRC wrong", badCrc, image::PngFault::Damaged},
      {"pixels garbled", badData, image::PngFault::Damaged},
      // What follows the pixels may be lost: the picture is whole.
      {"no end chunk", good.substr(0, good.size() - 12), image::PngFault::None},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.File).Fault, c.Fault) << c.What;

  image::PngRead large = Decode(good, AtMost100);  // 11 x 4 fits
  EXPECT_EQ(large.Fault, image::PngFault::None);
  image::Bitmap wide = image::BlankBitmap(3000, 2000);
  large = Decode(image::EncodePng(wide), AtMost100);
  EXPECT_EQ(large.Fault, image::PngFault::TooLarge);
  EXPECT_EQ(large.Width, 3000u);
  EXPECT_EQ(large.Height, 2000u);
  EXPECT_TRUE(large.Picture.Bits.empty());
}

}  // namespace
