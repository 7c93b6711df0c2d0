// Alt K: the program as a Kermit server, in the work area. Its first rows
// say so, then one row per exchange scrolls under them; the bottom rows are
// where the exchange in progress shows its file line and packet counter,
// cleared after each one.
#include <algorithm>
#include <cstdio>

#include "base/cp437.h"
#include "console/console.h"
#include "dos/dos.h"
#include "screen/window.h"
#include "transfer/kermit/commands.h"
#include "transfer/kermit/server.h"
#include "transfer/names.h"
#include "transfer/serial_line.h"
#include "transfer/session.h"
#include "transfer/state.h"
#include "transfer/work_area.h"

namespace {

constexpr uint8_t kHeadAttr = 0x2F, kTextAttr = 0x2E;
constexpr int kHeadRows = 3, kLiveRows = 3;

// The work area's screen rectangle (1-based), taken once server mode starts.
struct Area {
  int Left = 1, Top = 1, Right = 1, Bottom = 1;
  int LogTop() const { return Top + kHeadRows; }
  int LogBottom() const { return std::max(LogTop(), Bottom - kLiveRows); }
  int LiveTop() const { return std::min(Bottom, LogBottom() + 1); }
};

Area WorkArea() {
  SelectWindow(kWorkSlot, 0);
  const console::TextState& t = console::Text();
  return {t.Left + 1, t.Top + 1, t.Right + 1, t.Bottom + 1};
}

std::string SizeText(int64_t size) { return size < 0 ? std::string() : " " + std::to_string(size) + " o"; }

// What the client asked, in the words of the work area.
std::string ExchangeLine(const kermit::Served& e) {
  std::string what;
  switch (e.Type) {
    case 'S': what = "Reçu " + PrintableName(e.Name) + SizeText(e.Size); break;
    case 'R': what = "Demandé " + PrintableName(e.Name) + SizeText(e.Size); break;
    case 'G':
      if (e.Generic == 'D')
        what = "Répertoire" + SizeText(e.Size);
      else if (e.Generic == 'F' || e.Generic == 'L')
        what = "Fin du serveur";
      else
        what = std::string("Commande G") + (e.Generic >= ' ' && e.Generic < 127 ? e.Generic : '?');
      break;
    default: what = std::string("Commande ") + (e.Type >= ' ' && e.Type < 127 ? e.Type : '?');
  }
  return base::Cp(what) + (e.Ok ? base::Cp(" : OK") : base::Cp(" : refusé ou échoué"));
}

// A row at the bottom of the log, the older rows moving up.
void LogLine(const Area& a, const std::string& text) {
  console::SetWindow(a.Left, a.LogTop(), a.Right, a.LogBottom());
  console::SetAttr(kTextAttr);
  console::GotoXY(1, a.LogBottom() - a.LogTop() + 1);
  console::WriteLn();
  console::Write(text.substr(0, static_cast<size_t>(a.Right - a.Left)));
}

void LiveArea(const Area& a) {
  console::SetWindow(a.Left, a.LiveTop(), a.Right, a.Bottom);
  console::SetAttr(kTextAttr);
  console::ClrScr();
}

void Header(const Area& a) {
  SelectWindow(kWorkSlot, 0);
  console::SetAttr(kTextAttr);
  console::ClrScr();
  const int width = a.Right - a.Left + 1;
  std::string folder = dos::CurrentFolder();
  if (static_cast<int>(folder.size()) > width - 10) folder = "..." + folder.substr(folder.size() - (width - 13));
  WriteAt(1, 1, base::Cp("Serveur KERMIT"), kHeadAttr);
  WriteAt(1, 2, base::Cp("Dossier : ") + folder, kTextAttr);
  WriteAt(1, 3, base::Cp("ESC : arrêt du serveur"), kTextAttr);
}

}  // namespace

bool ServeCommand() {
  SelectWindow(kWorkSlot, 0);
  console::ClrScr();
  if (!BeginTransfer()) return false;
  const Area a = WorkArea();
  Header(a);
  LiveArea(a);
  transfer::SerialLine line(TransferState.SerialPort());
  kermit::Session s(line);
  kermit::ServerEnd end = kermit::Serve(s, [&](const kermit::Served& e) {
    TransferState.FilesStored += e.Stored;  // the folder list is read again after
    LogLine(a, ExchangeLine(e));
    LiveArea(a);
  });
  LogLine(a, base::Cp(end == kermit::ServerEnd::Stopped ? "*** ARRET ***" : "-> Serveur arrêté !"));
  TransferState.LastTransferOk = end == kermit::ServerEnd::Finished;
  EndTransfer();
  // The work area whole again: the slot keeps the text window it was left with.
  SelectWindow(kWorkSlot, 0);
  console::SetWindow(a.Left, a.Top, a.Right, a.Bottom);
  return true;
}
