// Alt E: a command line for the calculator's server, typed in the work
// area, its reply (the calculator's stack, or its error text first) shown
// page by page; then the next line, until Esc.
#include "base/cp437.h"
#include "console/console.h"
#include "hp48/charset.h"
#include "screen/line_editor.h"
#include "screen/window.h"
#include "transfer/commands.h"
#include "transfer/kermit/commands.h"
#include "transfer/kermit/kermit.h"
#include "transfer/session.h"

namespace {

constexpr uint8_t kTextAttr = 0x2E, kFieldAttr = 0x1F;
constexpr size_t kLongestLine = 200;

// The lines of this run, for Up and Down.
LineHistory History;

// The line typed, or false for Esc.
bool AskLine(std::string& line) {
  SelectWindow(kWorkSlot, 0);
  console::SetAttr(kTextAttr);
  console::ClrScr();
  WriteAt(1, 1, base::Cp("Commande pour la HP48 (ESC : fin) :"), kTextAttr);
  const console::TextState& t = console::Text();
  console::SetAttr(kFieldAttr);
  line.clear();
  bool entered = EditLine(1, 2, t.Right - t.Left + 1, kLongestLine, History, line);
  console::SetAttr(kTextAttr);
  return entered;
}

}  // namespace

// The port stays open from the first line to Esc, as in server mode.
bool RemoteCommandCommand() {
  SelectWindow(kWorkSlot, 0);
  console::ClrScr();
  if (!BeginTransfer()) return false;
  std::string line;
  while (AskLine(line)) {
    if (line.empty()) continue;
    console::ClrScr();
    std::string reply;
    TransferState.LastTransferOk = KermitRemoteCommand(hp48::Cp437ToCalculator(line), reply);
    if (TransferState.LastTransferOk) {
      console::ClrScr();
      ShowTextPages(hp48::CalculatorToCp437(reply));
    } else {
      KeepMessagesUntilAKey();
    }
  }
  EndTransfer();
  return true;
}
