#include "transfer/kermit/show.h"

#include "base/cp437.h"
#include "console/console.h"
#include "transfer/xmodem/packet.h"
#include "transfer/xmodem/receiver.h"

namespace kermit {

void ShowFileLine(const std::string& name) {
  console::SetAttr(0x6E);
  console::WriteLn();
  console::WriteLn(base::Cp(" Fichier ") + PrintableName(name));
  console::SetAttr(0x2E);
  console::ClrEol();
}

void ShowCounter(int packets) {
  console::GotoXY(1, console::WhereY());
  console::Write(base::Cp("Paquet n°") + std::to_string(packets));
}

void ShowFailure(const Session& s) {
  std::string text = FailureText(s);
  if (!text.empty()) console::WriteLn(text);
}

}  // namespace kermit
