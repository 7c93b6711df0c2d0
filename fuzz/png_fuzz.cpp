// Any bytes through libpng as Alt G reads a PNG, with the calculator's
// size limit: nothing but a picture that fits is decoded; a decoded one
// has the size its header gives, clear bits right of its width, and comes
// back the same from the PNG the program writes of it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hp48/grob.h"
#include "image/png.h"

namespace {

bool FitsTheCalculator(uint32_t width, uint32_t height) {
  return hp48::GrobBytes(width, height) <= hp48::kMaxGrobBytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  image::PngRead r = image::DecodePng(data, size, FitsTheCalculator);
  if (r.Fault == image::PngFault::TooLarge && FitsTheCalculator(r.Width, r.Height)) abort();
  if (r.Fault != image::PngFault::None) return 0;
  const image::Bitmap& b = r.Picture;
  if (b.Width != r.Width || b.Height != r.Height || b.RowBytes != (b.Width + 7) / 8) abort();
  if (b.Bits.size() != static_cast<size_t>(b.Height) * b.RowBytes) abort();
  if (b.Width % 8 != 0)
    for (uint32_t y = 0; y < b.Height; ++y)
      if (b.Bits[static_cast<size_t>(y) * b.RowBytes + b.RowBytes - 1] >> (b.Width % 8)) abort();
  const std::string png = image::EncodePng(b);
  image::PngRead back = image::DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size(), FitsTheCalculator);
  if (back.Fault != image::PngFault::None || back.Picture.Bits != b.Bits) abort();
  return 0;
}
