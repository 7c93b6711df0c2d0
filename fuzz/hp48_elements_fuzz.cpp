// The element tree over any bytes after a binary header: rows in bounded
// number, depth and text, the damage where the size walk finds it, and the
// export made whole.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "catalogue/object_view.h"
#include "hp48/elements.h"
#include "hp48/object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = "HPHP48-X" + std::string(reinterpret_cast<const char*>(data), size);
  const hp48::Nibbles n{reinterpret_cast<const uint8_t*>(file.data()) + 8, size * 2};
  hp48::ElementReader reader(n);
  hp48::ElementRow row;
  uint64_t rows = 0;
  while (reader.Next(row)) {
    // Every row but an array's rows of values begins a nibble of its own.
    if (++rows > n.Count + 1 || row.Depth > hp48::kMaxDepth + 1 || row.At > n.Count) abort();
    // Cut near the limit, but for names and titles: at most 255 characters
    // of at most 4 bytes ("\nnn") each.
    if (hp48::RowText(n, row, 49).size() > 2 * (row.Depth + 1) + 32 + 4 * 255 + 64) abort();
  }
  const hp48::ObjectReport walk = hp48::Examine(file);
  const hp48::Damage found = reader.Fault().Fault;
  // A walk that sized the object may still find damage after it (bytes
  // in excess, a library's own checks): the viewer tells that after the rows.
  const bool structural = walk.Fault != hp48::Damage::None && !walk.Sized;
  if (structural ? hp48::DamageText(reader.Fault()) != hp48::DamageText(walk) : found != hp48::Damage::None) abort();
  ObjectExport out = ExportOf("F.HP", file);
  if (out.FileName != "F.TXT" && out.FileName != "F.CSV") abort();
  return 0;
}
