// PNG files to and from two-colour bitmaps, through libpng, in memory: the
// bytes of a file in, a bitmap out, and back. No file system, no screen.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "image/bitmap.h"

namespace image {

// The 8 bytes every PNG file starts with.
bool LooksLikePng(const uint8_t* data, size_t size);

enum class PngFault : uint8_t {
  None,
  NotPng,    // no PNG signature
  Damaged,   // libpng could not read it (Detail says why, in its words)
  TooLarge,  // its size is over the limit given (Width and Height say it)
};

struct PngRead {
  PngFault Fault = PngFault::NotPng;
  uint32_t Width = 0, Height = 0;  // from the header, also when TooLarge
  std::string Detail;
  Bitmap Picture;
};

// Decodes any PNG libpng reads (every bit depth and colour type, interlaced
// or not) into a bitmap: a pixel is dark when, laid over white, its
// brightness is below half (so a transparent pixel is light). fits says
// whether a width and height may be decoded; the pixels are not read, nor
// memory taken for them, when it says no.
PngRead DecodePng(const uint8_t* data, size_t size, bool (*fits)(uint32_t width, uint32_t height));

// The bitmap as a PNG of 1 bit per pixel, grey: black where a pixel is
// dark, white elsewhere. Empty when libpng fails (a bitmap of no pixels).
std::string EncodePng(const Bitmap& b);

}  // namespace image
