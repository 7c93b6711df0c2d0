#include "screen/error_panel.h"

#include <array>

#include "console/console.h"
#include "base/cp437.h"
#include "base/exit.h"
#include "screen/settings.h"
#include "screen/window.h"

namespace {

// Every text is 22 characters: the panel's interior is 23 columns wide.
const std::array<std::string, kErrorCodeCount>& Texts() {
  static const std::array<std::string, kErrorCodeCount> texts = {
      base::Cp(" Protection ECRITURE !"), base::Cp(" HP48.INI inexistant !"), base::Cp(" dans HP48.INI ligne 2"),
      base::Cp(" dans HP48.INI ligne 3"), base::Cp(" dans HP48.INI ligne 4"), base::Cp(" dans HP48.INI ligne 5"),
      base::Cp(" dans HP48.INI ligne 6"), base::Cp(" dans HP48.INI ligne 7"), base::Cp(" Répertoire incorrecte"),
      base::Cp(" PORT COM non ouvrable"), base::Cp(" Répertoire inexistant"), base::Cp(" Plus de  PLACE DISQUE"),
      base::Cp(" ACCES impossible ?   "), base::Cp(" TIME OUT !           "),
  };
  return texts;
}

}  // namespace

const std::string& ErrorText(ErrorCode code) {
  static const std::string unknown(22, ' ');
  auto n = static_cast<uint8_t>(code);
  return n < kErrorCodeCount ? Texts()[n] : unknown;
}

// The codes of start-up and shutdown: without settings or folders the
// program cannot go on.
bool ErrorIsFatal(ErrorCode code) { return code >= ErrorCode::NoSettingsFile && code <= ErrorCode::BadStartFolder; }

void FlushKeyboard() { console::FlushKeyboard(); }

void WaitKey() {
  FlushKeyboard();
  console::WaitForKey();
}

std::string FatalMessage(ErrorCode code, const std::string& why) {
  std::string text = base::ToUtf8(ErrorText(code));
  size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
  text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  return "vorlane : erreur " + std::to_string(static_cast<int>(code)) + " : " + text + "\n" + why;
}

void ShowError(ErrorCode code, const std::string& why) {
  console::SetAttr(0x07);
  HideCursor();
  int half = AppSettings.ScreenLines / 2;
  // The panel has a slot of its own, so whatever window it opens over (the
  // configuration dialog included) is current again afterwards.
  uint8_t callerSlot = CurrentSlot;
  OpenWindow(kErrorSlot, 28, static_cast<uint8_t>(half - 1), 52, static_cast<uint8_t>(half + 1), " ERREUR ", 4, 0xCF,
             0x47);
  console::GotoXY(1, 1);
  console::ClrEol();
  console::Write(ErrorText(code));
  WaitKey();
  CloseWindow(kErrorSlot);
  CurrentSlot = callerSlot;
  ShowCursor();
  if (ErrorIsFatal(code)) base::EndProgram(base::kExitFatalPanel, FatalMessage(code, why));
}
