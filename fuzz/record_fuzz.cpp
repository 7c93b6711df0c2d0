// The catalogue record reader over a damaged RU_Zedov: every record reads,
// every text field stays inside its bytes.
#include <cstdint>
#include <cstdlib>

#include "catalogue/record.h"
#include "fuzz_folder.h"
#include "base/exit.h"
#include "console/headless/headless.h"
#include "screen/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BackToFuzzFolder();
  WriteFuzzFile("RU_Zedov", data, size);
  auto& hc = console::headless::Install(25);
  // Queued before the catalogue is opened, so that a panel waiting for a key finds an Escape.
  hc.Keys("Esc Esc Esc Esc");
  ResetAppSettings();
  AppSettings.StartFolder = "D:";
  OpenBible bible;
  if (!OpenCatalogue(bible)) return 0;
  // The division rounds down: trailing bytes too few for a whole record must not be counted as
  // one.
  if (bible.Count != size / kBibleRecordSize) abort();
  for (uint32_t n = 1; n <= bible.Count; ++n) {
    ReadBibleRecord(bible.F, n);
    size_t total = FieldText(CurrentRecord.Name).size() + FieldText(CurrentRecord.Catalogue).size() +
                   FieldText(CurrentRecord.Author).size() + FieldText(CurrentRecord.Rating).size() +
                   FieldText(CurrentRecord.Id).size() + FieldText(CurrentRecord.State).size() +
                   FieldText(CurrentRecord.Comment).size();
    // The field widths in the order they are added above, 229 bytes in all. A field read past its
    // end can push the sum over that.
    if (total > 12 + 8 + 8 + 2 + 3 + 4 + 192) abort();
  }
  return 0;
}
