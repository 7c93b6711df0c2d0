// The HP48 object reader over any bytes: a report in bounded time, sizes
// inside the input, the sliced CRC equal to the nibble-at-a-time one. The
// first byte chooses how the rest is framed: as is, after a binary header,
// or as the hex digits of a ->ASC string in a %%HP file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "hp48/object.h"

namespace {

std::vector<uint8_t> NibblesOf(const std::string& file, size_t header) {
  std::vector<uint8_t> n;
  for (size_t i = header; i < file.size(); ++i) {
    n.push_back(static_cast<uint8_t>(file[i]) & 0x0F);
    n.push_back(static_cast<uint8_t>(file[i]) >> 4);
  }
  return n;
}

void CheckBinary(const std::string& file, const hp48::ObjectReport& r) {
  if (!r.Sized) return;
  std::vector<uint8_t> n = NibblesOf(file, 8);
  if (r.Nibbles > n.size()) abort();
  if (r.Crc != hp48::CrcOfNibbles(n.data(), r.Nibbles)) abort();
  if (r.IsLibrary && r.Nibbles >= 14 && r.LibraryComputedCrc != hp48::CrcOfNibbles(n.data() + 5, r.Nibbles - 9))
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string file;
  switch (data[0] % 3) {
    case 0: file = body; break;
    case 1: file = "HPHP48-X" + body; break;
    default:
      file = "%%HP: T(3)A(D)F(.);\n\"";
      for (char c : body) file.push_back("0123456789ABCDEF"[static_cast<uint8_t>(c) & 0x0F]);
      file += "\"\n";
      break;
  }
  hp48::ObjectReport r = hp48::Examine(file);
  if (r.Kind == hp48::FileKind::Binary) CheckBinary(file, r);
  for (const std::string& line : hp48::DetailLines(r))
    if (line.size() > 4 * 49) abort();
  return 0;
}
