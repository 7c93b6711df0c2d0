/*
 * Shows what an examination of an HP48 file found, in a window that stays until a key is read.
 * ShowObjectDetails has the file examined and passes either the report's lines or a single line
 * saying it could not be read to ShowDetailsWindow. The lines stay UTF-8 until each is written,
 * where it becomes CP437.
 */
#include "catalogue/object_details.h"

#include <vector>

#include "base/cp437.h"
#include "console/console.h"
#include "hp48/object.h"
#include "screen/command_key.h"
#include "screen/settings.h"
#include "screen/window.h"
#include "transfer/object_check.h"

void ShowDetailsWindow(const std::string& shownName, const std::vector<std::string>& lines) {
  uint8_t bottom = static_cast<uint8_t>(AppSettings.ScreenLines - 1);
  const bool cursorShown = console::CursorVisible();
  console::SetAttr(0x1F);
  OpenWindow(kDetailsSlot, 27, 10, 79, bottom, base::Cp(" Objet HP48 "), 5, 0x4E, 0x1E);
  HideCursor();
  console::ClrScr();
  // With 25 screen lines bottom is 24 and rows is 13: the name takes row 1, at most 11 lines take
  // rows 2 to 12, and further ones are dropped.
  const int rows = bottom - 10 - 1;
  WriteAt(2, 1, shownName, 0x1E);
  int row = 2;
  for (const std::string& line : lines) {
    if (row > rows - 1) break;  // the last row is the closing hint
    // Compared before base::Cp converts the line; the accented letters would not match afterwards.
    uint8_t attr = line == "Fichier endommagé" || line == "Fichier non vérifié" ? 0x4E : 0x1F;
    WriteAt(2, static_cast<uint8_t>(row++), base::Cp(line), attr);
  }
  WriteAt(2, static_cast<uint8_t>(rows), base::Cp("Une touche pour fermer"), 0x17);
  ReadCommandKey();
  CloseWindow(kDetailsSlot);
  if (cursorShown) ShowCursor();
}

void ShowObjectDetails(const std::string& dosPath, const std::string& shownName) {
  bool found = false;
  hp48::ObjectReport r = ExamineDosFile(dosPath, found);
  if (!found) {
    ShowDetailsWindow(shownName, {"Fichier introuvable ou illisible"});
    return;
  }
  ShowDetailsWindow(shownName, hp48::DetailLines(r));
}
