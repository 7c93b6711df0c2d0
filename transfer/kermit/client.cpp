#include "transfer/kermit/client.h"

#include "base/cp437.h"
#include "console/console.h"
#include "transfer/kermit/show.h"
#include "transfer/work_area.h"
#include "transfer/names.h"

namespace kermit {
namespace {

// The data of a command packet with block check 1: LEN at most 94 holds
// SEQ, TYPE, the data and one check character.
constexpr size_t kCommandRoom = 90;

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
  EncodeData(reinterpret_cast<const uint8_t*>(text.data()), text.size(), Encoding{}, kCommandRoom, data);
  if (Exchange(s, type, data, reply, true)) return true;
  ShowFailure(s);
  return false;
}

// The server's text answer to a command: in the ACK itself when it is
// short, else a batch of its own, of at most kMaxReplyText bytes kept.
bool TextReply(Session& s, char type, const std::string& data, std::string& text, bool* cut) {
  text.clear();
  if (cut != nullptr) *cut = false;
  Packet reply;
  if (!Command(s, type, data, reply)) return false;
  if (reply.Type == 'Y') {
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

bool FitsOneCommand(const std::string& line) {
  std::string data;
  return EncodeData(reinterpret_cast<const uint8_t*>(line.data()), line.size(), Encoding{}, kCommandRoom, data) ==
         line.size();
}

bool RemoteDirectory(Session& s, std::string& text, bool* cut) {
  ShowLine("KERMIT : Répertoire du serveur (ESC : arrêt)");
  return TextReply(s, 'G', "D", text, cut);
}

bool RemoteCommand(Session& s, const std::string& line, std::string& text, bool* cut) {
  ShowLine("KERMIT : Commande au serveur (ESC : arrêt)");
  if (!FitsOneCommand(line)) {
    text.clear();
    ShowLine("Commande trop longue !");
    return false;
  }
  return TextReply(s, 'C', line, text, cut);
}

bool Finish(Session& s) {
  ShowLine("KERMIT : Fin du serveur");
  Packet reply;
  if (!Command(s, 'G', "F", reply)) return false;
  ShowLine("-> Serveur arrêté !");
  return true;
}

}  // namespace kermit
