#include "screen/help.h"

#include <string>

#include "screen/command_key.h"
#include "console/console.h"
#include "base/cp437.h"
#include "screen/settings.h"
#include "screen/window.h"

namespace {

struct HelpLine {
  int Row;
  const char* Text;  // UTF-8, trailing blanks are part of the text
};

struct HelpItem {
  int Row;
  const char* Label;  // 7 characters, no hot letter
  HelpLine Lines[3];
};

// Rows are those of a screen tall enough to show every item at once.
const HelpItem kItems[] = {
    {2, "  F1   ", {{2, "Cette Aide puis les autres pages."}}},
    {4, " ↑ , ↓ ", {{4, "Se déplacer dans la liste des fichiers."}}},
    {6, "  Pg↓  ", {{6, "Mise en mode Réception du micro."}}},
    {8,
     "  Pg↑  ",
     {{8, "Lance le transfert des fichiers marqués"},
      {9, "par \"◄┘\" en utilisant les paramètres de"},
      {10, "ALT C (Besoin de X ou Ymodem sur HP48)."}}},
    {12, "  ◄┘   ", {{12, "Dé/Sélectionne des fichiers ou change "}, {13, "de catalogue sans perdre la sélection."}}},
    {15, "HomeFin", {{15, "Revenir au début ou en fin de liste."}}},
    {17, "  ◄──  ", {{17, "Désélection totale des fichiers."}}},
    {19,
     " Alt C ",
     {{19, "Configure l'environnement HP Vorlane.  "},
      {20, "Les paramètres de communication doivent"},
      {21, "correspondre à ceux de la HP48 ds IOPAR"}}},
    {23, "(Alt G)", {{23, "Editeur d'images au format GROB de la HP48"}}},
    {25, "(Alt V)", {{25, "Editeur de fichiers au format binaire HP."}}},
    {27, " Alt M ", {{27, "Met à jour la base de données RU ZEDOV."}}},
    {29, " Alt R ", {{29, "Permet de modifier/rechercher ds la BIBLE"}}},
    {31, " Alt S ", {{31, "Affiche les statistiques de la BIBLE."}}},
    {33, " Alt X ", {{33, "ou ESC pour sortir de HP Vorlane.  "}}},
    {35, " Alt I ", {{35, "Type, taille et checksum du fichier HP48."}}},
    // The two keys of Kermit mode share one item, as Home and End do: it is
    // the one that still fits below the last page's items on every height.
    {37, "Alt D/F", {{37, "Mode Kermit : D liste les variables de la"}, {38, "HP48, F arrête son serveur."}}},
    {40, " Alt K ", {{40, "Mode Kermit : le PC sert la HP48 (SEND,"}, {41, "KGET, ARCHIVE, RESTORE). ESC l'arrête."}}},
    {43, " Alt E ", {{43, "Mode Kermit : une commande pour la HP48,"}, {44, "sa pile en retour."}}},
};
constexpr int kItemCount = sizeof(kItems) / sizeof(kItems[0]);

// A page shows items First to Last (1-based), each drawn RowShift rows
// higher than in the table.
struct HelpPage {
  int First, Last, RowShift;
};

const HelpPage kPages25[] = {{1, 5, 0}, {6, 10, 13}, {11, 16, 25}, {17, 18, 38}};
// The 43-line window has 31 rows: the last items would fall below it, so
// they get a page of their own rather than being clipped away.
const HelpPage kPages43[] = {{1, 13, 0}, {14, 18, 31}};
const HelpPage kPagesTall[] = {{1, 16, 0}, {17, 18, 38}};

template <size_t N>
int PageCount(const HelpPage (&)[N]) {
  return static_cast<int>(N);
}

void PagesFor(uint8_t lines, const HelpPage*& pages, int& count) {
  if (lines == 25) {
    pages = kPages25;
    count = PageCount(kPages25);
  } else if (lines == 43) {
    pages = kPages43;
    count = PageCount(kPages43);
  } else {
    pages = kPagesTall;
    count = PageCount(kPagesTall);
  }
}

void DrawPage(const HelpPage& page) {
  for (int i = page.First; i <= page.Last && i <= kItemCount; ++i) {
    const HelpItem& item = kItems[i - 1];
    DrawButton(base::Cp(item.Label), 1, static_cast<uint8_t>(item.Row - page.RowShift), 0x4E, 0x13);
    for (const HelpLine& line : item.Lines) {
      if (!line.Text) continue;
      WriteAt(10, static_cast<uint8_t>(line.Row - page.RowShift), base::Cp(line.Text), 0x2E);
    }
  }
}

void WaitForHelpKey() {
  while (ReadCommandKey() != command::Help) {
  }
}

}  // namespace

void ShowHelp() {
  console::SetAttr(0x17);
  OpenWindow(kHelpSlot, 27, 10, 79, static_cast<uint8_t>(AppSettings.ScreenLines - 1), " AIDE globale pour HP Vorlane ",
             3, 0xCF, 0x17);
  HideCursor();
  console::ClrScr();
  const HelpPage* pages = nullptr;
  int count = 0;
  PagesFor(AppSettings.ScreenLines, pages, count);
  for (int p = 0; p < count; ++p) {
    if (p > 0) console::ClrScr();
    DrawPage(pages[p]);
    WaitForHelpKey();
  }
  CloseWindow(kHelpSlot);
  ShowCursor();
}
