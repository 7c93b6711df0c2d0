#include "shell/config_dialog.h"

#include "console/console.h"
#include "base/cp437.h"
#include "screen/settings.h"
#include "screen/window.h"
#include "serial/names.h"
#include "shell/folder_list.h"
#include "shell/settings_file.h"
#include "transfer/protocols.h"

namespace {

constexpr uint8_t kLabelAttr = 0x2E, kButtonAttr = 0x4E, kShadowAttr = 0x13, kHotAttr = 0x4F;

// Steps down and wraps from 1200 to 9600. The trailing "~" belongs to the stored form, so a speed
// without it would match nothing here.
std::string NextSpeed(const std::string& speed) {
  if (speed == "9600~") return "4800~";
  if (speed == "4800~") return "2400~";
  if (speed == "2400~") return "1200~";
  if (speed == "1200~") return "9600~";
  return speed;  // a hand-edited speed stays until the file is fixed
}

// ScreenLinesOf accepts any count from 25 to 50, so one such as 30 can arrive here and stays as it
// is.
uint8_t NextLines(uint8_t lines) {
  switch (lines) {
    case 25: return 43;
    case 43: return 50;
    case 50: return 25;
    default: return lines;
  }
}

// Two characters at least, so 5 gives "05" and the text after the number keeps its column.
std::string TwoDigits(uint8_t n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

void DrawForm(const ConfigValues& v) {
  WriteAt(2, 2, " PORT   ", kLabelAttr);
  DrawButton(" " + v.Port + " ", 12, 2, kButtonAttr, kShadowAttr);
  WriteAt(2, 4, " SPEED  ", kLabelAttr);
  DrawButton(" " + v.Speed + " ", 12, 4, kButtonAttr, kShadowAttr);
  WriteAt(2, 6, " PROTOC ", kLabelAttr);
  DrawButton(" " + v.Protocol + " ", 12, 6, kButtonAttr, kShadowAttr);
  WriteAt(2, 8, " SIZE   ", kLabelAttr);
  DrawButton(v.Use1KBlocks ? " 1024o" : "  128o", 12, 8, kButtonAttr, kShadowAttr);
  // Column 17 is the sixth character of a button text starting at 12; "128o" has one more leading
  // blank than "1024o" so that its "o" falls there too.
  WriteAt(17, 8, "o", kHotAttr);
  WriteAt(2, 10, " ECRAN  ", kLabelAttr);
  std::string lines = " ";
  lines += TwoDigits(v.Lines);
  lines += " l ";
  DrawButton(lines, 12, 10, kButtonAttr, kShadowAttr);
  WriteAt(16, 10, "l", kHotAttr);
  DrawButton(base::Cp("◄┘ SAUVE"), 2, 12, kButtonAttr, kShadowAttr);
  DrawButton("<ESC>", 13, 12, kButtonAttr, kShadowAttr);
}

uint8_t UpCase(uint8_t ch) { return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 32) : ch; }

}  // namespace

void CycleConfigValue(ConfigValues& v, uint8_t key) {
  switch (key) {
    // The port key is always 1, whatever digit the button shows.
    case '1': v.Port = v.Port == "COM1~" ? "COM2~" : "COM1~"; break;
    case '0': v.Speed = NextSpeed(v.Speed); break;
    case 'O': v.Use1KBlocks = v.Use1KBlocks ? 0 : 1; break;
    case 'L': v.Lines = NextLines(v.Lines); break;
    // The protocol keys are those of the protocol table.
    default: v.Protocol = DialogProtocolAfter(v.Protocol, key); break;
  }
}

void ConfigDialog() {
  int half = AppSettings.ScreenLines / 2;
  console::SetAttr(0x17);
  HideCursor();
  OpenWindow(kDialogSlot, 30, static_cast<uint8_t>(half - 7), 50, static_cast<uint8_t>(half + 7), " Configuration ", 4,
             0xCF, 0x17);
  console::ClrScr();
  ConfigValues v{AppSettings.Port, AppSettings.Speed, AppSettings.Protocol, AppSettings.Use1KBlocks,
                 AppSettings.ScreenLines};
  uint8_t last = 0;
  do {
    DrawForm(v);
    // Raw characters: an extended key is two passes, 0 and its scan code
    // (so End, scan code 4Fh, reads as the letter O).
    last = UpCase(console::ReadKey());
    CycleConfigValue(v, last);
    if (last == 13) {
      if (v.Port != AppSettings.Port) {
        // A port chosen here is written as COMn: SET PORT's device path goes.
        AppSettings.PortPath.clear();
        NamePortDevice(1, "", DeviceSource::Settings);
      }
      AppSettings.Port = v.Port;
      AppSettings.Speed = v.Speed;
      AppSettings.Protocol = v.Protocol;
      AppSettings.Use1KBlocks = v.Use1KBlocks;
      // The error panel (code 11) has its own slot and has already given
      // the dialog back; the dialog now gives back the main screen.
      if (!SaveSettings(v.Lines)) {
        CloseWindow(kDialogSlot);
        SelectWindow(kListSlot, 1);
        return;
      }
    }
  } while (last != 13 && last != 27);
  CloseWindow(kDialogSlot);
  ShowCursor();
  SelectWindow(kInfoSlot, 0);
  console::GotoXY(1, 5);
  console::Write(TransferLine());
  SelectWindow(kListSlot, 1);
}
