#include "shell/main_loop.h"

#include <algorithm>

#include "catalogue/commands.h"
#include "catalogue/object_details.h"
#include "catalogue/object_view.h"
#include "catalogue/picture_window.h"
#include "console/console.h"
#include "dos/dos.h"
#include "screen/settings.h"
#include "screen/error_panel.h"
#include "screen/help.h"
#include "screen/window.h"
#include "shell/config_dialog.h"
#include "shell/folder_list.h"
#include "shell/main_screen.h"
#include "transfer/commands.h"
#include "transfer/session.h"
#include "transfer/kermit/commands.h"

bool QuitRequested = false;

namespace {

// The list with the bar on entry (the first one unless said), which is
// on the first page when it can be, else on the last row. A rebuild starts
// the key loop over: the loop itself never nests, however many folders are
// entered.
void BuildScreen(int entry = 1) {
  SelectWindow(kListSlot, 1);
  console::ClrScr();
  const int rows = ListRows();
  const int first = entry <= rows ? 1 : entry - rows + 1;
  for (int r = 1; r <= rows; ++r) {
    DrawListLine(first + r - 1, false);
    if (r < rows) console::WriteLn();
  }
  QuitRequested = false;
  CurrentEntry = static_cast<int16_t>(entry);
  CursorRow = static_cast<int8_t>(entry - first + 1);
  DrawListLine(entry, true);
}

// Step one row down; the cursor does not leave the window (GotoXY ignores
// a row below it).
void MoveDown() {
  DrawListLine(CurrentEntry, false);
  console::GotoXY(1, console::WhereY() + 1);
  ++CurrentEntry;
  ++CursorRow;
  if (CurrentEntry > EntryCount) {
    CurrentEntry = static_cast<int16_t>(EntryCount);
    --CursorRow;
  }
  int rows = ListRows();
  if (CursorRow == rows + 1) {
    CursorRow = static_cast<int8_t>(rows);
    console::GotoXY(1, 1);
    console::DelLine();
    console::GotoXY(1, rows);
  }
}

void MoveUp() {
  DrawListLine(CurrentEntry, false);
  console::GotoXY(1, console::WhereY() - 1);
  --CurrentEntry;
  --CursorRow;
  if (CurrentEntry < 1) {
    CurrentEntry = 1;
    CursorRow = 1;
  }
  if (CursorRow < 0) CursorRow = 1;
  if (CursorRow == 0) {
    console::GotoXY(1, 1);
    console::InsLine();
    CursorRow = 1;
  }
}

void GoToLast() {
  DrawListLine(CurrentEntry, false);
  CursorRow = static_cast<int8_t>(std::max(1, std::min<int>(EntryCount, ListRows())));
  CurrentEntry = static_cast<int16_t>(EntryCount);
  SelectWindow(kListSlot, 1);
  console::ClrScr();
  for (int r = 1; r <= CursorRow - 1; ++r) {
    DrawListLine(CurrentEntry - CursorRow + r, false);
    console::WriteLn();
  }
  DrawListLine(CurrentEntry, true);
}

// Forward only: entries at and before the current one are not searched.
void FirstLetterJump(uint8_t key) {
  char wanted = static_cast<char>(key >= 'a' && key <= 'z' ? key - 32 : key);
  for (int j = CurrentEntry + 1; j <= EntryCount; ++j) {
    if (FormatEntryLine(j)[0] == wanted) {
      CurrentEntry = static_cast<int16_t>(j);
      break;
    }
  }
  CursorRow = 1;
  int rows = ListRows();
  for (int r = 1; r <= rows; ++r) {
    console::GotoXY(1, r);
    DrawListLine(CurrentEntry + r - 1, false);
  }
}

void EnterOrMark() {
  if (FormatEntryLine(CurrentEntry).find("<DIR>") != std::string::npos) {
    if (EnterFolder()) BuildScreen();
    // After a failure (code 10) the loop goes on with the same position.
  } else if (MarkEntry()) {
    MoveDown();
  }
}

// The end of PgDn and PgUp: a finished transfer gives the credits back and
// rebuilds; one that could not open its port (code 9) leaves its lines in
// the work area.
void TransferEnding(bool ranToEnd) {
  if (ranToEnd) {
    ShowCredits();
    BuildScreen();
  } else {
    SelectWindow(kListSlot, 1);
  }
}

// The end of PgDn. A receive that kept a file in the current folder has the
// folder read again, so that what arrived shows at once; the marks stay,
// and the bar stays on the entry it was on while that entry is there.
void ReceiveEnding(bool ranToEnd) {
  if (!ranToEnd || TransferState.FilesStored == 0) {
    TransferEnding(ranToEnd);
    return;
  }
  std::string current;
  if (CurrentEntry >= 1 && CurrentEntry <= EntryCount) current = FolderEntries[CurrentEntry - 1].Name;
  ShowCredits();
  DrawStatusPanel();
  int entry = 1;
  for (int i = 0; i < EntryCount; ++i)
    if (FolderEntries[i].Name == current) entry = i + 1;
  BuildScreen(entry);
}

void CatalogueUpdate() {
  SelectWindow(kWorkSlot, 0);
  UpdateBible();
  ShowCredits();
  DrawStatusPanel();
  SelectWindow(kListSlot, 1);
}

void CatalogueEditor() {
  SelectWindow(kWorkSlot, 0);
  EditBible();
  ShowCredits();
  SelectWindow(kInfoSlot, 0);
  console::GotoXY(1, 1);
  console::WriteLn(CatalogueLine());
  SelectWindow(kListSlot, 1);
  WaitKey();
}

void Statistics() {
  SelectWindow(kWorkSlot, 0);
  WriteStatistics();
  ShowCredits();
  SelectWindow(kListSlot, 1);
  WaitKey();
}

// The folder read again after a command wrote into it, the bar staying on
// the same row of the list.
void RereadInPlace() {
  DrawStatusPanel();
  SelectWindow(kListSlot, 0);
  if (CurrentEntry > EntryCount) CurrentEntry = static_cast<int16_t>(std::max<int>(1, EntryCount));
  if (CursorRow > CurrentEntry) CursorRow = static_cast<int8_t>(CurrentEntry);
  const int first = CurrentEntry - CursorRow + 1;
  for (int r = 1; r <= ListRows(); ++r) {
    console::GotoXY(1, r);
    DrawListLine(first + r - 1, false);
  }
  console::GotoXY(1, CursorRow);
}

// Alt I (the details) and Alt V (the contents) of the highlighted file,
// over the work area; the folder is read again when show wrote into it.
void OnFile(bool (*show)(const std::string& dosPath, const std::string& shownName)) {
  if (EntryCount == 0 || CurrentEntry < 1 || CurrentEntry > EntryCount) return;
  const FolderEntry& e = FolderEntries[CurrentEntry - 1];
  bool wrote = false;
  if (e.Attributes & dos::Directory) {
    ShowDetailsWindow(e.Name, {"Dossier : pas un fichier HP48"});
  } else {
    std::string folder = AppSettings.CurrentFolder;
    if (folder.empty() || folder.back() != '\\') folder += "\\";
    wrote = show(folder + e.Name, e.Name);
  }
  SelectWindow(kListSlot, 0);
  if (wrote) RereadInPlace();
}

bool Details(const std::string& dosPath, const std::string& shownName) {
  ShowObjectDetails(dosPath, shownName);
  return false;
}

// Alt G: the picture window for the highlighted file.
void PictureCommand() {
  if (EntryCount == 0 || CurrentEntry < 1 || CurrentEntry > EntryCount) return;
  const FolderEntry& e = FolderEntries[CurrentEntry - 1];
  bool wrote = false;
  if (e.Attributes & dos::Directory)
    ShowDetailsWindow(e.Name, {"Dossier : pas une image"});
  else
    wrote = ShowPicture(AppSettings.CurrentFolder, e.Name);
  SelectWindow(kListSlot, 0);
  if (wrote) RereadInPlace();
}

void Act(uint8_t key) {
  if (key >= 65 && key <= 122) {
    FirstLetterJump(key);
    return;
  }
  switch (key) {
    case command::Help: ShowHelp(); break;
    case command::Home: BuildScreen(); break;
    case command::Config: ConfigDialog(); break;
    case command::Right: console::GotoXY(console::WhereX() + 1, console::WhereY()); break;
    case command::Left: console::GotoXY(console::WhereX() - 1, console::WhereY()); break;
    case command::Up: MoveUp(); break;
    case command::End: GoToLast(); break;
    case command::Backspace:
      ClearMarks();
      BuildScreen();
      break;
    case command::Enter: EnterOrMark(); break;
    case command::PgDn: ReceiveEnding(ReceiveCommand()); break;
    case command::EditBible: CatalogueEditor(); break;
    case command::Statistics: Statistics(); break;
    case command::UpdateBible: CatalogueUpdate(); break;
    case command::Down: MoveDown(); break;
    case command::PgUp:
      if (MarkedCount > 0) TransferEnding(SendMarkedFiles());
      break;
    case command::Info: OnFile(Details); break;
    case command::View: OnFile(ShowObjectView); break;
    case command::Picture: PictureCommand(); break;
    case command::Quit: QuitRequested = true; break;
    case command::RemoteDirectory:
      if (KermitMode()) TransferEnding(RemoteDirectoryCommand());
      break;
    case command::FinishServer:
      if (KermitMode()) TransferEnding(FinishServerCommand());
      break;
    case command::Serve:
      if (KermitMode()) ReceiveEnding(ServeCommand());
      break;
    case command::RemoteCommand:
      if (KermitMode()) TransferEnding(RemoteCommandCommand());
      break;
    default: break;
  }
}

}  // namespace

void MainLoop() {
  BuildScreen();
  do {
    Act(ReadCommandKey());
    // Also with a single entry in the list: the bar is always drawn again,
    // so that entry never stays unhighlighted after Up, Down or marking.
    DrawListLine(CurrentEntry, true);
  } while (!QuitRequested);
}
