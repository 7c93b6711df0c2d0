#include "transfer/kermit/client.h"

#include "base/cp437.h"
#include "console/console.h"
#include "transfer/kermit/show.h"
#include "transfer/work_area.h"
#include "transfer/names.h"

namespace kermit {
namespace {

// A command starts a conversation of its own. The calculator loses a
// packet that comes right behind the end of the previous exchange, and
// its idle server NAKs now and then: wait a little, drop what waits.
bool Command(Session& s, char type, const std::string& text, Packet& reply) {
  s.Line.Pause(KermitOptions.PauseMs);
  s.Line.Flush();
  s.Seq = 0;
  s.Check = 1;
  s.Negotiated = false;
  s.Parser.DetectParity = true;
  std::string data;
  EncodeData(reinterpret_cast<const uint8_t*>(text.data()), text.size(), Encoding{}, 90, data);
  if (Exchange(s, type, data, reply, true)) return true;
  ShowFailure(s);
  return false;
}

}  // namespace

bool GetFiles(Session& s, const std::string& name, Sink& files) {
  console::WriteLn(base::Cp("KERMIT : Demande de ") + PrintableName(name));
  Packet reply;
  if (!Command(s, 'R', name, reply)) return false;
  if (reply.Type != 'S') {
    SendErrorPacket(s, "Send-Init expected");
    s.Why = Failure::Protocol;
    ShowFailure(s);
    return false;
  }
  return ReceiveBatch(s, files, &reply);
}

bool RemoteDirectory(Session& s, std::string& text, bool* cut) {
  text.clear();
  if (cut != nullptr) *cut = false;
  ShowLine("KERMIT : Répertoire du serveur (ESC : arrêt)");
  Packet reply;
  if (!Command(s, 'G', "D", reply)) return false;
  if (reply.Type == 'Y') {
    // A short reply comes in the ACK itself.
    text = DecodedText(s, reply.Data).substr(0, kMaxReplyText);
    return true;
  }
  Sink sink;
  sink.ToText = true;
  bool ok = ReceiveBatch(s, sink, &reply);
  EndCounterLine(s);
  text = sink.Text;
  if (cut != nullptr) *cut = sink.TextCut;
  return ok;
}

bool Finish(Session& s) {
  ShowLine("KERMIT : Fin du serveur");
  Packet reply;
  if (!Command(s, 'G', "F", reply)) return false;
  ShowLine("-> Serveur arrêté !");
  return true;
}

}  // namespace kermit
