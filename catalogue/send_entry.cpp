// PROVISIONAL until the transfer layer's session interface lands: shows the
// sending screen but sends nothing.
#include "catalogue/send_entry.h"

#include "catalogue/editor.h"
#include "screen/console/console.h"
#include "screen/error_panel.h"
#include "screen/settings.h"

void SendCatalogueEntry() {
  console::ClrScr();
  console::WriteLn();
  console::WriteLn(" Une touche pour continuer ...");
  WaitKey();
  console::ClrScr();
  if (AppSettings.ScreenLines != 25) ShowEditorKeys(15);
}
