// The GROB reader over any bytes after a binary header: a picture it
// accepts has every row inside the file (each pixel is read), its size is
// the one its fields give, and a new file of the same pixels is accepted
// with the same size and pixels.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hp48/grob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = "HPHP48-X" + std::string(reinterpret_cast<const char*>(data), size);
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  hp48::GrobRead g = hp48::ReadGrob(bytes, file.size());
  if (g.Fault != hp48::GrobFault::None) return 0;
  const hp48::GrobLayout& l = g.Layout;
  const uint64_t rows = static_cast<uint64_t>(l.Height) * l.RowBytes;
  if (hp48::kGrobRowsAt + rows > file.size() || l.RowBytes != hp48::GrobRowBytes(l.Width)) abort();
  if (g.Report.Nibbles != 2 * hp48::GrobBytes(l.Width, l.Height)) abort();
  const std::string again = hp48::MakeGrobFile(l.Width, l.Height, bytes + hp48::kGrobRowsAt);
  const auto* made = reinterpret_cast<const uint8_t*>(again.data());
  hp48::GrobRead h = hp48::ReadGrob(made, again.size());
  if (h.Fault != hp48::GrobFault::None || h.Layout.Width != l.Width || h.Layout.Height != l.Height) abort();
  if (h.Report.Nibbles != g.Report.Nibbles) abort();
  for (uint32_t y = 0; y < l.Height; ++y)
    for (uint32_t x = 0; x < l.Width; ++x)
      if (hp48::GrobPixel(made, l, x, y) != hp48::GrobPixel(bytes, l, x, y)) abort();
  return 0;
}
