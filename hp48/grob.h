// Graphic objects (GROB) in binary transfer files.
//
// A GROB is its prolog 02B1E, a 5-nibble length (itself and what follows),
// the height, the width (5 nibbles each), then the rows from the top. A row
// takes whole bytes: pixel x of a row is bit x % 8 of its byte x / 8, the
// lowest bit the leftmost, set for a dark pixel. After the 8-byte header the
// fields take 20 nibbles, so the rows start at byte 18 of the file and
// every row at a byte of its own: a pixel is changed in the file's bytes
// where it lies, and nothing else of the file moves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "hp48/object.h"

namespace hp48 {

constexpr uint32_t kGrobProlog = 0x02B1E;
constexpr size_t kGrobRowsAt = 18;  // file byte of the first row

// The header a file made by this program starts with: what a GX of the last
// ROM revision writes (the letter is not checked by the calculator).
constexpr const char* kBinaryHeader = "HPHP48-R";

// The largest GROB made from a picture: one that fits in the memory an
// HP48GX has free after a reset (127,973.5 bytes, as MEM shows it), size
// counted as BYTES counts it.
constexpr uint64_t kMaxGrobBytes = 127973;

struct GrobLayout {
  uint32_t Width = 0, Height = 0;
  uint32_t RowBytes = 0;  // (Width + 7) / 8
};

constexpr uint32_t GrobRowBytes(uint32_t width) { return (width + 7) / 8; }
// The GROB's size as BYTES shows it (prolog and fields included).
constexpr uint64_t GrobBytes(uint64_t width, uint64_t height) { return 10 + height * ((width + 7) / 8); }

enum class GrobFault : uint8_t {
  None,
  NotBinary,  // not a binary transfer file
  NotGrob,    // an object of another type (Report.ObjectType)
  Damaged,    // the object reader found damage (Report)
  BadLength,  // a length that is not that of its width and height
};

struct GrobRead {
  GrobFault Fault = GrobFault::NotBinary;
  GrobLayout Layout;
  ObjectReport Report;  // the whole file, as Alt I shows it
};

// What a file holds, when it is a GROB whose size and rows can be vouched for.
GrobRead ReadGrob(const uint8_t* data, size_t size);

// Pixel access in the bytes of a file ReadGrob accepted (or rows laid out
// the same way from kGrobRowsAt).
inline bool GrobPixel(const uint8_t* file, const GrobLayout& g, uint32_t x, uint32_t y) {
  return (file[kGrobRowsAt + static_cast<size_t>(y) * g.RowBytes + x / 8] >> (x % 8)) & 1;
}
inline void ToggleGrobPixel(uint8_t* file, const GrobLayout& g, uint32_t x, uint32_t y) {
  file[kGrobRowsAt + static_cast<size_t>(y) * g.RowBytes + x / 8] ^= static_cast<uint8_t>(1u << (x % 8));
}

// A binary transfer file holding the GROB of rows (height rows of
// GrobRowBytes(width) bytes, laid out as above), with kBinaryHeader. The
// bits of a row beyond its width are written as 0.
std::string MakeGrobFile(uint32_t width, uint32_t height, const uint8_t* rows);

}  // namespace hp48
