// EditBible: the catalogue browser of the Alt R command.
#include "catalogue/browser_state.h"
#include "catalogue/commands.h"
#include "catalogue/editor.h"
#include "catalogue/form.h"
#include "catalogue/listing.h"
#include "catalogue/send_entry.h"
#include "catalogue/sort.h"
#include "screen/command_key.h"
#include "screen/error_panel.h"
#include "console/console.h"
#include "screen/settings.h"
#include "screen/window.h"

namespace {

uint8_t UpperLetter(uint8_t key) { return key >= 'a' && key <= 'z' ? static_cast<uint8_t>(key - 32) : key; }

// F1 on a 25-line screen: the key help in place of the form until F1 again.
void KeyHelpPage() {
  if (AppSettings.ScreenLines != 25) return;
  console::ClrScr();
  ShowEditorKeys(-1);
  while (ReadCommandKey() != command::Help) {
  }
  console::ClrScr();
}

// The commands that change the catalogue, refused with code 0 on one that
// could only be opened for reading; the browser goes on.
bool Refused(const OpenBible& bible, uint8_t key) {
  if (!bible.ReadOnly || (key != 'E' && key != 'S' && key != 'T')) return false;
  ShowError(ErrorCode::WriteProtected);
  return true;
}

// Acts on one browser key; false when the browser must end.
bool BrowserCommand(OpenBible& bible, uint8_t key) {
  if (MoveCurrentNumber(key) || Refused(bible, key)) return true;
  switch (key) {
    case command::Help: KeyHelpPage(); break;
    case 'E': return EditShownRecord(bible);
    case 'S': return DeleteShownRecord(bible);
    case 'R': return SearchCatalogue(bible);
    case 'T':
      SortCatalogue(bible);
      RecordCount = bible.Count;
      return bible.F.IsOpen();
    case command::PgUp: SendCatalogueEntry(); break;
    case command::Info: ShowRecordFileDetails(); break;
    case 'I': WriteListing(bible); return bible.F.IsOpen();
    default: break;
  }
  return true;
}

}  // namespace

void EditBible() {
  OpenBible bible;
  if (!OpenCatalogue(bible)) return;
  HideCursor();
  console::ClrScr();
  if (AppSettings.ScreenLines > 25) ShowEditorKeys(15);
  CompactLayout = AppSettings.ScreenLines == 25 ? 1 : 0;
  HitList.clear();
  RecordCount = bible.Count;
  CurrentNumber = 1;
  while (RecordCount != 0) {
    ReadBibleRecord(bible.F, CurrentNumber);
    ShowRecordForm();
    DrawEditorKeyBar();
    uint8_t key = UpperLetter(ReadCommandKey());
    if (!BrowserCommand(bible, key)) break;
    if (CurrentNumber > RecordCount) CurrentNumber = RecordCount;
    if (CurrentNumber < 1) CurrentNumber = 1;
    if (key == command::Quit) {
      ShowCursor();
      break;
    }
  }
  dos::Close(bible.F);
}
