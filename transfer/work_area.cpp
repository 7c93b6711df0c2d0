/*
 * Turns what the transfer engines report into text in the current window. An engine calls a
 * Report; the one Screen behind ScreenReport looks its note up in kTexts or formats the figures.
 * The source texts are UTF-8 and pass through base::Cp on their way to the console. Screen holds
 * no data, so where a line lands depends on the cursor the previous call left.
 */
#include "transfer/work_area.h"

#include <array>
#include <cstdio>

#include "base/cp437.h"
#include "console/console.h"
#include "screen/error_panel.h"
#include "screen/window.h"

namespace transfer {
namespace {

// The text of each note, in the order of Note.
constexpr std::array<const char*, 26> kTexts = {
    "XYMODEM : Attente du receveur",
    "XYMODEM : Attente de l'envoyeur",
    "PRET pour un fichier",
    "Entrer le nom du fichier : ",
    "Lancer en DERNIER !",
    "Appuyer sur une touche ...",
    " -> Transfert en Xmodem",
    " -> Transfert en Ymodem",
    " -> Transfert en Ymodem-G",
    " -> Transfert en ",
    " Pas synchronisé !",
    " Paquet TIMEOUT .",
    "STOP du receveur",
    "Arrêt de l'envoyeur",
    "Attente d'un SOH/STX/EOT/CAN",
    "Mauvais paquet !",
    "Paquet Timeout",
    "*** ARRET ***",
    "EOF inattendu !",
    "EOT non reçonnu",
    " -> Transfert complet !",
    "-> Batch transfert complet !",
    "Impossible d'ouvrir ",
    "Ne peut ouvrir ",
    " -> Fichier non conservé !",
    "",
};
// Checks the number of texts, not their order: a new note needs its text at the same position, and
// DiskFull must stay last.
static_assert(kTexts.size() == static_cast<size_t>(Note::DiskFull) + 1, "one text per note");

struct Screen : Report {
  void FileLine(const std::string& name) override {
    console::SetAttr(0x6E);
    console::WriteLn();
    console::WriteLn(base::Cp(" Fichier ") + name);
    console::SetAttr(0x2E);
    console::ClrEol();
  }
  void Counter(int64_t packets) override {
    console::GotoXY(1, console::WhereY());
    // No line end follows, so the next Counter writes over this one, and a Say continues right
    // after the number.
    console::Write(base::Cp("Paquet n°") + std::to_string(packets));
  }
  void Say(Note note, const std::string& detail) override {
    // DiskFull leaves before the lookup; its empty entry in kTexts only keeps the count right.
    if (note == Note::DiskFull) {
      ShowError(ErrorCode::DiskFull);
      return;
    }
    console::WriteLn(base::Cp(kTexts[static_cast<size_t>(note)]) + detail);
  }
  void Counts(int32_t count1024, int32_t count128) override {
    ShowLine("Paquets : (" + std::to_string(count1024) + "x1Ko) + (" + std::to_string(count128) + "x128o)");
  }
  void Rate(int32_t seconds, int32_t bytes) override {
    if (seconds == 0) return;
    ShowLine(" Total : " + std::to_string(seconds) + " s");
    char rate[64];
    std::snprintf(rate, sizeof rate, "%4.2f", static_cast<double>(bytes) / seconds);
    ShowLine(std::string(" Taux : ") + rate + " Octets/s");
  }
};

}  // namespace

Report& ScreenReport() {
  static Screen screen;
  return screen;
}

// In C++ the remainder of a negative number is negative, hence the second step: from 86390 to 5
// gives -86385, then 15.
int32_t SecondsSince(int32_t start, int32_t now) { return ((now - start) % 86400 + 86400) % 86400; }

}  // namespace transfer

void ShowLine(std::string_view utf8) { console::WriteLn(base::Cp(utf8)); }

void ClearWorkArea() {
  SelectWindow(kWorkSlot, 0);
  console::ClrScr();
}

// The key that ends the wait is taken, so it does not act as a command too.
void KeepMessagesUntilAKey() {
  console::WriteLn();
  console::Write(base::Cp(" Une touche pour continuer ..."));
  // Keys typed during the transfer are dropped here, or one of them would end the wait at once.
  FlushKeyboard();
  if (console::ReadKey() == 0) console::ReadKey();  // both halves of an extended key
}

bool AnswerIsYes() {
  for (;;) {
    uint8_t key = console::ReadKey();
    // The second half must be read too: End gives 0 and then 79, the code of 'O', which would pass
    // for a yes.
    if (key == 0) {
      console::ReadKey();
      continue;
    }
    if (key == 'o' || key == 'O') return true;
    if (key == 'n' || key == 'N' || key == 13 || key == 27) return false;
  }
}
