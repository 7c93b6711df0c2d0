// PgUp in the catalogue browser: the record's file is looked for in the
// sub-folder named after its catalogue, under the SET PATH folder, and sent
// with the transfer settings.
#include "catalogue/send_entry.h"

#include <string>

#include "catalogue/editor.h"
#include "catalogue/record.h"
#include "dos/dos.h"
#include "console/console.h"
#include "screen/error_panel.h"
#include "screen/settings.h"
#include "transfer/session.h"

namespace {

std::string UpToFirstZero(const std::string& s) { return s.substr(0, s.find('\0')); }

// A catalogue or file name from the record names one entry of one folder:
// a separator, a drive or a dot-folder would lead the search elsewhere.
bool IsPlainEntryName(const std::string& s) {
  return !s.empty() && s != "." && s != ".." && s.find_first_of("\\/:") == std::string::npos;
}

// The catalogue's sub-folder of the configured folder made current.
bool EnterCatalogueFolder(const std::string& catalogue) {
  if (!IsPlainEntryName(catalogue)) return false;
  return dos::ChangeFolder(AppSettings.ConfiguredFolder + "\\" + catalogue) == dos::Ok;
}

}  // namespace

void SendCatalogueEntry() {
  console::ClrScr();
  if (!BeginTransfer()) return;
  const std::string storedName = FieldText(CurrentRecord.Name);
  const std::string name = UpToFirstZero(storedName);
  console::SetAttr(0x6E);
  console::WriteLn();
  console::WriteLn(" Fichier " + storedName);
  console::SetAttr(0x2E);
  console::ClrEol();
  if (!EnterCatalogueFolder(UpToFirstZero(FieldText(CurrentRecord.Catalogue))) || !IsPlainEntryName(name))
    console::WriteLn(" -> introuvable ! ");
  else
    SendOneFile(name);  // the header carries the name up to its first character 0
  EndTransfer();
  console::WriteLn();
  console::Write(" Une touche pour continuer ...");
  WaitKey();
  console::ClrScr();
  if (AppSettings.ScreenLines != 25) ShowEditorKeys(15);
}
