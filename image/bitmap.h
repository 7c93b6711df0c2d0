// A picture of two colours in memory: rows from the top, each of whole
// bytes, pixel x of a row in bit x % 8 of its byte x / 8 (the lowest bit
// the leftmost), set for a dark pixel. The bits right of the width are 0.
#pragma once
#include <cstdint>
#include <vector>

namespace image {

struct Bitmap {
  uint32_t Width = 0, Height = 0;
  uint32_t RowBytes = 0;      // (Width + 7) / 8
  std::vector<uint8_t> Bits;  // Height * RowBytes

  bool At(uint32_t x, uint32_t y) const { return (Bits[static_cast<size_t>(y) * RowBytes + x / 8] >> (x % 8)) & 1; }
  void Set(uint32_t x, uint32_t y) {
    Bits[static_cast<size_t>(y) * RowBytes + x / 8] |= static_cast<uint8_t>(1u << (x % 8));
  }
};

// A blank (all light) bitmap of that size.
inline Bitmap BlankBitmap(uint32_t width, uint32_t height) {
  Bitmap b;
  b.Width = width;
  b.Height = height;
  b.RowBytes = (width + 7) / 8;
  b.Bits.assign(static_cast<size_t>(height) * b.RowBytes, 0);
  return b;
}

}  // namespace image
