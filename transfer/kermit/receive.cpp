#include "transfer/kermit/receive.h"

#include "base/cp437.h"
#include "console/console.h"
#include "dos/dos.h"
#include "transfer/kermit/attr.h"
#include "transfer/kermit/show.h"
#include "transfer/xmodem/packet.h"
#include "transfer/xmodem/receiver.h"

namespace kermit {
namespace {

// The file being received.
struct Target {
  dos::File File;
  std::string Name;
  Attributes Announced;
  int64_t Written = 0;
  int32_t Start = 0;
  bool Open = false;
};

// Our answer to the sender's Send-Init: its block check and repeat prefix
// when we take them, and the rest of our own parameters.
void AnswerInit(Session& s, const Packet& init) {
  InitFields peers = ParseInit(init.Data);
  InitFields ours = OurFields(peers.Check, KermitOptions.Repeat, KermitOptions.OurTimeoutS);
  if (KermitOptions.Repeat) ours.Rept = peers.Rept;
  s.Check = 1;
  Acknowledge(s, InitData(ours), 1);
  s.P = Negotiate(ours, peers);
  s.Negotiated = true;
  s.Parser.DetectParity = false;
  s.Check = s.P.Check;
}

bool Refuse(Session& s, const std::string& shown, const char* tell) {
  console::WriteLn(base::Cp("Ne peut ouvrir ") + PrintableName(shown));
  SendErrorPacket(s, tell);
  s.Why = Failure::File;
  return false;
}

// F: the file is created in the current folder under the name received,
// when the peer may write a file of that name there.
bool OpenTarget(Session& s, const Packet& p, Target& t) {
  t = Target{};
  t.Name = DecodedText(s, p.Data);
  ShowFileLine(t.Name);
  // The rules of every received name: a plain name of this folder, never a
  // link, a folder or the program's own file, never created through a link.
  if (!IsSafeReceivedName(t.Name) || !MayReceiveInto(t.Name)) return Refuse(s, t.Name, "Refused file name");
  if (dos::CreateNoFollow(t.File, t.Name) != dos::Ok) return Refuse(s, t.Name, "Cannot create file");
  ShowCounter(s.Packets);
  t.Open = true;
  t.Start = SecondsOfDay();
  std::string used;
  EncodeData(reinterpret_cast<const uint8_t*>(t.Name.data()), t.Name.size(), s.P.ToPeer,
             static_cast<size_t>(s.P.SendMaxLen - 2 - s.Check), used);
  Acknowledge(s, used);
  return true;
}

bool Store(Session& s, Sink& sink, Target& t, const Packet& p) {
  std::string bytes;
  if ((!sink.ToText && !t.Open) || !DecodeData(p.Data, s.P.FromPeer, bytes)) {
    SendErrorPacket(s, "Bad data encoding");
    s.Why = Failure::Protocol;
    return false;
  }
  if (sink.ToText) {
    sink.Text += bytes;
  } else {
    uint32_t done = 0;
    if (dos::Write(t.File, bytes.data(), static_cast<uint32_t>(bytes.size()), done) != dos::Ok) {
      SendErrorPacket(s, "Disk full");
      console::WriteLn();
      console::WriteLn(base::Cp(" Plus de  PLACE DISQUE"));
      s.Why = Failure::File;
      return false;
    }
  }
  t.Written += static_cast<int64_t>(bytes.size());
  Acknowledge(s);
  return true;
}

// Z: the end of a file. A discard, or a size other than the one announced
// for a file sent as it is, is not a complete file; what arrived stays on
// disk.
void CloseTarget(Session& s, Sink& sink, Target& t, const Packet& p) {
  bool whole = p.Data.empty() || p.Data[0] != 'D';
  if (whole && !t.Announced.Text && t.Announced.Size >= 0 && t.Announced.Size != t.Written) whole = false;
  if (t.Open) dos::Close(t.File);
  Acknowledge(s);
  if (sink.ToText) return;
  if (whole) {
    ShowLine(" -> Transfert complet !");
  } else {
    ShowLine(" -> Fichier incomplet !");
    ++sink.FilesFailed;
  }
  ShowTransferRate(t.Start, static_cast<int32_t>(std::min<int64_t>(t.Written, 0x7FFFFFFF)));
  t.Open = false;
}

// The packets of the batch after the Send-Init.
bool ReceivePackets(Session& s, Sink& sink) {
  Target t;
  for (;;) {
    Packet p;
    if (!ReceiveNext(s, p)) return false;
    ++s.Packets;
    // The counter goes under the file's name line, which F shows.
    if (!sink.ToText && p.Type != 'F') ShowCounter(s.Packets);
    bool ok = true;
    switch (p.Type) {
      case 'F':
        if (!sink.ToText) {
          ok = OpenTarget(s, p, t);
          break;
        }
        [[fallthrough]];  // a server that sends its reply as a file
      case 'X':
        t = Target{};
        Acknowledge(s);
        break;
      case 'A':
        t.Announced = ParseAttributes(p.Data);
        Acknowledge(s);
        break;
      case 'D': ok = Store(s, sink, t, p); break;
      case 'Z': CloseTarget(s, sink, t, p); break;
      case 'B':
        Acknowledge(s);
        if (!sink.ToText) ShowLine("-> Batch transfert complet !");
        return sink.FilesFailed == 0;
      default:
        SendErrorPacket(s, "Unexpected packet");
        s.Why = Failure::Protocol;
        ok = false;
    }
    if (!ok) return false;
  }
}

}  // namespace

bool ReceiveBatch(Session& s, Sink& sink, const Packet* init) {
  Packet first;
  if (init == nullptr) {
    ShowLine("KERMIT : Attente de l'envoyeur");
    s.Line.DropInput();
    s.Seq = 0;
    s.Check = 1;
    for (;;) {
      if (!ReceiveNext(s, first, true)) {
        ShowFailure(s);
        return false;
      }
      if (first.Type == 'S') break;
      SendPacket(s, 'N', 0, "");
    }
    init = &first;
  }
  s.Seq = init->Seq;
  AnswerInit(s, *init);
  bool ok = ReceivePackets(s, sink);
  if (!ok) ShowFailure(s);
  return ok;
}

}  // namespace kermit
