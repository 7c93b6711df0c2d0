// E and S of the catalogue browser: editing and deleting the record shown.
#include "catalogue/browser_state.h"
#include "catalogue/editor.h"
#include "catalogue/form.h"
#include "screen/command_key.h"
#include "base/cp437.h"
#include "screen/error_panel.h"
#include "screen/window.h"

bool EditShownRecord(OpenBible& bible) {
  DrawButton(" Editer ", 2, FormRow(13), 0xCF, 0x21);
  MoveThroughForm(9, EditRecordField);
  ClearBarRows();
  DrawBarButton(base::Cp(" ◄─┘ Sauver "), 6, base::Cp("◄─┘"), 7);
  DrawBarButton(" <ESC> Annuler ", 30, "<ESC>", 31);
  if (WaitEnterOrEscape() != command::Enter) return true;  // the browser reads the record again
  if (!WriteBibleRecord(bible.F, CurrentNumber)) {
    ShowError(ErrorCode::WriteProtected);
    return false;
  }
  return true;
}

bool DeleteShownRecord(OpenBible& bible) {
  ClearBarRows();
  DrawConfirmButtons(base::Cp(" ◄─┘ Supprimer "));
  if (WaitEnterOrEscape() != command::Enter) return true;
  const uint32_t shown = CurrentNumber;
  switch (RebuildCatalogue(bible, [shown](uint32_t n) { return n != shown; })) {
    case RebuildResult::CreateFailed: return false;  // code 0 shown by the rebuild
    case RebuildResult::DiskFull: ShowError(ErrorCode::DiskFull); return false;
    case RebuildResult::ReopenFailed: return false;
    case RebuildResult::RenameFailed:  // code 12 shown: the old catalogue stays, record and all
      RecordCount = bible.Count;
      return true;
    case RebuildResult::Done: break;
  }
  if (CurrentNumber == RecordCount) --CurrentNumber;
  RecordCount = bible.Count;
  if (CurrentNumber > RecordCount) CurrentNumber = RecordCount;
  if (CurrentNumber < 1) CurrentNumber = 1;
  return true;
}
