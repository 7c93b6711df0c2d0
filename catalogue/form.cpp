// The record form, the key bar and the key help of the catalogue browser.
#include "catalogue/browser_state.h"
#include "catalogue/form.h"
#include "screen/command_key.h"
#include "console/console.h"
#include "base/cp437.h"
#include "screen/settings.h"
#include "screen/text.h"
#include "screen/window.h"

namespace {

constexpr uint8_t kLabelAttr = 0x4E, kShadowAttr = 0x21, kHotAttr = 0x4F, kBarAttr = 0x2E;

// Takes UTF-8 and converts it to CP437 for the screen; r is a form row, so the compact shift is
// applied here and callers must not add it.
void Label(const char* utf8, int x, int r) {
  DrawButton(base::Cp(utf8), static_cast<uint8_t>(x), FormRow(r), kLabelAttr, kShadowAttr);
}

void Value(int x, int r, const std::string& text, uint8_t attr) {
  WriteAt(static_cast<uint8_t>(x), FormRow(r), text, attr);
}

// The high word is a DOS date: day in bits 0 to 4, month in bits 5 to 8, years since 1980 in bits
// 9 to 15. 1E6Eh gives day 14, month 3 and year 15, shown as 14/03/95; the low word is ignored.
std::string DateText(uint32_t packed) {
  uint32_t date = packed >> 16;
  int day = static_cast<int>(date & 31);
  int month = static_cast<int>(date >> 5 & 15);
  int year = static_cast<int>(date >> 9 & 127) + 1980;
  return ZeroPad(static_cast<int16_t>(day), 2) + "/" + ZeroPad(static_cast<int16_t>(month), 2) + "/" +
         ZeroPad(static_cast<int16_t>(year - 1900), 2);
}

std::string Counter() { return CounterDigits(CurrentNumber) + "/" + CounterDigits(RecordCount); }

}  // namespace

uint8_t FormRow(int r) { return static_cast<uint8_t>(r - CompactLayout); }

void ShowRecordForm() {
  const BibleRecord& rec = CurrentRecord;
  // PadRight fills with this global, and it stays 0 once the form is drawn; code that wants blanks
  // sets PadChar itself.
  PadChar = 0;
  Label(" Nom   ", 2, 2);
  Value(11, 2, PadRight(FieldText(rec.Name), 12), 0x70);
  Label(" Catalogue ", 25, 2);
  Value(38, 2, PadRight(FieldText(rec.Catalogue), 8), 0x2F);
  Label(" Auteur ", 2, 4);
  Value(13, 4, PadRight(FieldText(rec.Author), 8), 0x0E);
  Value(22, 4, NumberText(rec.Size) + " octets", 0x2E);
  Value(42, 4, DateText(rec.Date), 0x2E);
  Label(" Note ", 2, 6);
  Value(10, 6, PadRight(FieldText(rec.Rating), 2) + " (AB/B/TB/E!)", 0x2E);
  Label(" ID ", 26, 6);
  Value(32, 6, FieldText(rec.Id), 0x2E);
  Value(36, 6, FieldText(rec.State), 0x2E);
  Value(41, 6, Counter(), 0x4E);
  // A comment stored shorter than its field still covers the four rows, so
  // no part of the previous record's comment stays on the form.
  std::string comment = PadRight(FieldText(rec.Comment), 192);
  // 192 is four rows of 48, so the last slice starts at 144; substr would throw if the text ended
  // before a slice's start.
  for (int line = 0; line < 4; ++line) Value(2, 8 + line, comment.substr(static_cast<size_t>(line) * 48, 48), 0x07);
}

void ClearBarRows() {
  // ClrEol fills with the current attribute, so the colour is set before either row is cleared.
  console::SetAttr(kBarAttr);
  console::GotoXY(1, FormRow(13));
  console::ClrEol();
  console::GotoXY(1, FormRow(14));
  console::ClrEol();
}

void DrawBarButton(const std::string& label, int x, const std::string& mark, int markX) {
  DrawButton(label, static_cast<uint8_t>(x), FormRow(13), kLabelAttr, kShadowAttr);
  // Written over the label already drawn, so it must come second. markX is a window column, not an
  // offset into the label: a label at 6 that starts with a blank has its mark at 7.
  if (!mark.empty()) WriteAt(static_cast<uint8_t>(markX), FormRow(13), mark, kHotAttr);
}

void DrawConfirmButtons(const std::string& okLabel) {
  DrawBarButton(okLabel, 6, base::Cp("◄─┘"), 7);
  DrawBarButton(" <ESC> Annuler ", 30, "<ESC>", 31);
}

uint8_t WaitEnterOrEscape() {
  for (;;) {
    uint8_t key = ReadCommandKey();
    if (key == command::Enter || key == command::Quit) return key;
  }
}

void DrawEditorKeyBar() {
  ClearBarRows();
  DrawBarButton(" Editer ", 2, "E", 3);
  DrawBarButton(" Supprimer ", 12, "S", 13);
  DrawBarButton(" Rechercher ", 25, "R", 26);
  DrawBarButton(" Trier ", 39, "T", 40);
  WriteAt(48, FormRow(13), "...", kBarAttr);
}

void ShowEditorKeys(int r) {
  struct KeyHelp {
    const char* Label;
    // The first label is 15 characters wide and fills columns 2 to 16, so its text starts at 19;
    // the three-character labels leave room from 7.
    int TextX;
    const char* Text;
  };
  static const KeyHelp kKeys[] = {
      {" ←→,↕,HOME,FIN ", 19, "Pour se déplacer"},
      {" E ", 7, "Modifier le formulaire"},
      {" S ", 7, "Supprimer le choix"},
      {" R ", 7, "Rechercher des données dans la BIBLE HP"},
      {" T ", 7, "Trier la bible suivant un critère"},
      {" I ", 7, "Imprimer tout ou la sélection"},
      {"Pg↑", 7, "Envoyer le fichier sélectionné via RS232"},
  };
  if (AppSettings.ScreenLines > 25) FillAt(1, static_cast<uint8_t>(r), 51, 0xCD, kBarAttr);
  int row = r + 2;
  // One entry on every second row, the first two rows below r: with r = 1 the seven stand on rows
  // 3 to 15.
  for (const KeyHelp& k : kKeys) {
    DrawButton(base::Cp(k.Label), 2, static_cast<uint8_t>(row), kLabelAttr, kShadowAttr);
    WriteAt(static_cast<uint8_t>(k.TextX), static_cast<uint8_t>(row), base::Cp(k.Text), kBarAttr);
    row += 2;
  }
}
