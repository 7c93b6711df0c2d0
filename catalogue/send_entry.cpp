// PgUp in the catalogue browser: the record's file is looked for in the
// sub-folder named after its catalogue, under the SET PATH folder, and sent
// with the transfer settings.
#include "catalogue/send_entry.h"

#include <string>

#include "catalogue/form.h"
#include "catalogue/object_details.h"
#include "catalogue/record.h"
#include "dos/dos.h"
#include "base/cp437.h"
#include "console/console.h"
#include "screen/error_panel.h"
#include "screen/settings.h"
#include "screen/window.h"
#include "transfer/object_check.h"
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

std::string CatalogueEntryPath() {
  const std::string catalogue = UpToFirstZero(FieldText(CurrentRecord.Catalogue));
  const std::string name = UpToFirstZero(FieldText(CurrentRecord.Name));
  if (!IsPlainEntryName(catalogue) || !IsPlainEntryName(name)) return {};
  return AppSettings.ConfiguredFolder + "\\" + catalogue + "\\" + name;
}

void ShowRecordFileDetails() {
  const std::string shown = UpToFirstZero(FieldText(CurrentRecord.Name));
  const std::string path = CatalogueEntryPath();
  if (path.empty())
    ShowDetailsWindow(shown, {"Fichier introuvable ou illisible"});
  else
    ShowObjectDetails(path, shown);
  SelectWindow(kWorkSlot, 0);
}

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
  else if (bool asked = false; !CheckBeforeSend(name, storedName, asked))
    console::WriteLn(base::Cp(" -> non envoyé"));
  else
    SendOneFile(name);  // the header carries the name up to its first character 0
  EndTransfer();
  console::WriteLn();
  console::Write(" Une touche pour continuer ...");
  WaitKey();
  console::ClrScr();
  if (AppSettings.ScreenLines != 25) ShowEditorKeys(15);
}
