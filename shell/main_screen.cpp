/*
 * Paints the main screen from back to front: the shade, the logo and hint on it, then three framed
 * windows. The line count is read from AppSettings, so settings must be loaded first. The credits
 * can be redrawn alone, which restores the work area after a command has used it; that leaves the
 * work slot current, so callers going back to the list select its slot again.
 */
#include "shell/main_screen.h"

#include <string>

#include "base/cp437.h"
#include "console/console.h"
#include "screen/settings.h"
#include "screen/text.h"
#include "screen/window.h"

namespace {

std::string Framed(const char* utf8) { return base::Cp("◄") + base::Cp(utf8) + base::Cp("►"); }

void DrawLogo() {
  static const char* const kLogo[5] = {"█ █ ███  █   ███", "█ █ █ █ █    █ █", "███ ███ █ █  ███", "█ █ █   ████ █ █",
                                       "█ █ █     █  ███"};
  for (int i = 0; i < 5; ++i) WriteAt(63, static_cast<uint8_t>(2 + i), base::Cp(kLogo[i]), 0x9F);
}

// One credits line: 26 columns of text, then 14 of the drawing (a small HP48).
std::string CreditsLine(const char* text, const char* drawing) {
  // Converted before padding, so that resize counts screen cells and not UTF-8 bytes: " Né en
  // FRANCE" is 14 bytes but 13 cells, and gets 13 blanks.
  std::string line = base::Cp(text);
  line.resize(26, ' ');
  line += base::Cp(drawing);
  line.resize(40, ' ');
  return line;
}

}  // namespace

void DrawMainScreen() {
  uint8_t lines = AppSettings.ScreenLines;
  console::SetAttr(0x1F);
  console::SetWindow(1, 1, console::kColumns, lines);
  FillWindow(178, 0x13);
  DrawLogo();
  WriteAt(63, 8, Framed(" F1 = AIDE "), 0x4E);

  console::SetAttr(0x17);
  OpenWindow(kInfoSlot, 27, 2, 60, 8, Framed(" Renseignements "), 6, 0x1F, 0x17);
  console::ClrScr();
  console::SetAttr(0x47);
  OpenWindow(kListSlot, 1, 1, 25, lines, Framed(" Catalogue HP/48 "), 5, 0x2E, 0x47);
  console::ClrScr();
  console::SetAttr(0x2E);
  OpenWindow(kWorkSlot, 27, 10, 79, static_cast<uint8_t>(lines - 1), Framed(" HP48 VORLANE "), 0, 0x1F, 0x17);
  ShowCredits();
}

void ShowCredits() {
  static const char* const kCredits[5][2] = {
      {" HP Vorlane 1.0", "  ▄▄▄▄▄▄▄▄▄▄▄"},
      {" du 22 décembre 2026", "  █░░░░░░░░░█"},
      {" Né en FRANCE", "  █▀▀▀▀▀▀▀▀▀█"},
      {" par l'équipe Vorlane", "  █ ■ ■ ■ ■ █"},
      {" Transferts et Bible HP48", "  █▄▄▄▄▄▄▄▄▄█"},
  };
  SelectWindow(kWorkSlot, 0);
  console::SetAttr(0x2E);
  console::ClrScr();
  console::TextColor(11);
  for (int i = 0; i < 5; ++i) {
    console::GotoXY(5, 2 + i);
    console::Write(CreditsLine(kCredits[i][0], kCredits[i][1]));
  }
  // The word in the colours of the flag, two letters each.
  static const struct {
    int Color;
    const char* Letters;
  } kWord[3] = {{1, "FR"}, {15, "AN"}, {4, "CE"}};
  // Overwrites FRANCE in the third credits line: row 2 + 2 = 4, and column 5 + 7 = 12, as seven
  // characters precede the F. Moving or rewording that line means changing this position.
  console::GotoXY(12, 4);
  for (const auto& part : kWord) {
    console::TextColor(part.Color);
    console::Write(part.Letters);
  }
}
