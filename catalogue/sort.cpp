// The T command of the catalogue browser: the menu of the sort order, the
// sort with its map, and the new order written as one replacement of
// RU_Zedov, so that the file holds at every moment either the old order or
// the new one, each record exactly once.
#include "catalogue/sort.h"

#include "catalogue/browser_state.h"
#include "catalogue/form.h"
#include "catalogue/sort_engine.h"
#include "console/console.h"
#include "base/cp437.h"
#include "base/exit.h"
#include "screen/error_panel.h"
#include "screen/settings.h"
#include "screen/window.h"

namespace {

constexpr uint8_t kTextAttr = 0x2E, kLabelAttr = 0x4E, kShadowAttr = 0x21, kHotAttr = 0x4F;

struct MenuField {
  SortField Field;
  const char* Label;  // after the digit
  uint8_t X, Y;
  const char* Hot;
  uint8_t HotX;
  uint8_t Key;
};

constexpr MenuField kMenu[] = {
    {kSortName, "> Nom ", 4, 4, "N", 9, 'N'},      {kSortCatalogue, "> Catalogue ", 20, 4, "C", 25, 'C'},
    {kSortAuthor, "> Auteur ", 4, 6, "A", 9, 'A'}, {kSortSize, "> Taille ", 20, 6, "T", 25, 'T'},
    {kSortDate, "> Date ", 37, 6, "D", 42, 'D'},   {kSortRating, "> Note ", 4, 8, "o", 10, 'O'},
    {kSortId, "> Id ", 20, 8, "I", 25, 'I'},       {kSortState, "> Etat ", 37, 8, "E", 42, 'E'},
};

void DrawMenuFields() {
  for (const MenuField& m : kMenu) {
    std::string label = std::string(" <") + static_cast<char>('0' + SortOrder[m.Field]) + m.Label;
    DrawButton(label, m.X, m.Y, kLabelAttr, kShadowAttr);
    WriteAt(m.HotX, m.Y, m.Hot, kHotAttr);
  }
}

// One character at a time: an extended key gives a 0, ignored, then its scan
// code, which counts when it equals an accepted letter (PgUp acts as I).
uint8_t ReadMenuKey() {
  for (;;) {
    uint8_t key = console::ReadKey();
    if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 32);
    if (key == 13 || key == 27) return key;
    for (const MenuField& m : kMenu)
      if (m.Key == key) return key;
  }
}

// The menu; true when fields were chosen and the sort is to run.
bool ChooseSortOrder() {
  const auto bar = static_cast<uint8_t>(13 - CompactLayout);
  console::SetAttr(kTextAttr);
  console::ClrScr();
  WriteAt(4, 2, base::Cp("-> Choisissez l'ordre des Champs :"), kTextAttr);
  DrawButton(base::Cp(" ◄─┘ TRIER "), 6, bar, kLabelAttr, kShadowAttr);
  WriteAt(7, bar, base::Cp("◄─┘"), kHotAttr);
  DrawButton(" <ESC> Annuler ", 30, bar, kLabelAttr, kShadowAttr);
  WriteAt(31, bar, "<ESC>", kHotAttr);
  for (uint8_t& o : SortOrder) o = 0;
  uint8_t next = 1;
  uint8_t key = 0;
  do {
    DrawMenuFields();
    key = ReadMenuKey();
    for (const MenuField& m : kMenu)
      if (m.Key == key) SortOrder[m.Field] = next++;
  } while (next != 8 && key != 13 && key != 27);
  return next > 1 && key != 27;
}

std::vector<BibleRecord> ReadAllRecords(OpenBible& bible) {
  std::vector<BibleRecord> records(bible.Count);
  if (records.empty()) return records;
  if (int err = dos::Seek(bible.F, 0); err != dos::Ok) base::Fatal(err, "positioning in RU_Zedov");
  uint32_t done = 0;
  int err = dos::Read(bible.F, records.data(), bible.Count, done);
  if (err != dos::Ok || done != bible.Count) base::Fatal(err != dos::Ok ? err : dos::ReadFault, "reading RU_Zedov");
  return records;
}

// The order reached, whole or abandoned, replaces the catalogue in one step.
void WriteSortedOrder(OpenBible& bible) {
  if (!SortMovedRecords()) return;
  // Code 0 (the new catalogue cannot be begun) and code 12 (no rename) are
  // shown by the replacement itself; a full disk leaves the old order.
  if (ReplaceCatalogue(bible, SortedRecords()) == RebuildResult::DiskFull) ShowError(ErrorCode::DiskFull);
}

void RunSort(OpenBible& bible) {
  LoadSortTable(ReadAllRecords(bible));
  console::SetAttr(kTextAttr);
  console::ClrScr();
  HideCursor();
  SortRunning = true;
  ResetSortKeyboard();
  WriteAt(4, static_cast<uint8_t>(2 - CompactLayout), "Patientez : TRI en cours ...", kTextAttr);
  WriteAt(4, static_cast<uint8_t>(AppSettings.ScreenLines - 12), "(ESC) pour ABANDONNER.", kTextAttr);
  const uint32_t count = bible.Count;
  RecordsPerCell = ComputeRecordsPerCell(count, AppSettings.ScreenLines);
  DrawMap(count);
  if (count > 0) QuickSortRange(1, static_cast<int32_t>(count));
  WriteSortedOrder(bible);
  SortTable = SortTableRecord{};
  console::Beep(2440, 5);
  ShowCursor();
  WaitKey();
}

}  // namespace

void SortCatalogue(OpenBible& bible) {
  if (ChooseSortOrder()) RunSort(bible);
  console::SetAttr(kTextAttr);
  console::ClrScr();
  if (AppSettings.ScreenLines > 25) ShowEditorKeys(15);
}
