#include "transfer/kermit/receive.h"

#include "base/cp437.h"
#include "console/console.h"
#include "dos/dos.h"
#include "transfer/kermit/attr.h"
#include "transfer/kermit/show.h"
#include "transfer/work_area.h"
#include "transfer/names.h"

namespace kermit {
namespace {

// The file being received: its bytes go into a file of their own beside
// the name, which replaces the name's file only once the file is whole.
struct Target {
  dos::Replacement File;
  std::string Name;
  Attributes Announced;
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
  ShowOutcome(s, base::Cp("Ne peut ouvrir ") + PrintableName(shown));
  SendErrorPacket(s, tell);
  s.Why = Failure::File;
  return false;
}

// F: the file is begun beside the name received in the current folder,
// when the peer may write a file of that name there.
bool OpenTarget(Session& s, const Packet& p, Target& t) {
  dos::AbandonReplace(t.File);
  t.Announced = Attributes{};
  t.Open = false;
  t.Name = DecodedText(s, p.Data);
  ShowFileLine(s, t.Name);
  // The rules of every received name: a plain name of this folder, never a
  // link, a folder or the program's own file, never written through a link.
  if (!IsSafeReceivedName(t.Name) || !MayReceiveInto(t.Name)) return Refuse(s, t.Name, "Refused file name");
  if (dos::BeginReceive(t.File, t.Name) != dos::Ok) return Refuse(s, t.Name, "Cannot create file");
  ShowCounter(s);
  t.Open = true;
  std::string used;
  EncodeData(reinterpret_cast<const uint8_t*>(t.Name.data()), t.Name.size(), s.P.ToPeer,
             static_cast<size_t>(s.P.SendMaxLen - 2 - s.Check), used);
  Acknowledge(s, used);
  return true;
}

void KeepText(Sink& sink, const std::string& bytes) {
  const size_t room = kMaxReplyText - sink.Text.size();
  if (bytes.size() > room) sink.TextCut = true;
  sink.Text.append(bytes, 0, std::min(room, bytes.size()));
}

bool Store(Session& s, Sink& sink, Target& t, const Packet& p) {
  std::string bytes;
  if ((!sink.ToText && !t.Open) || !DecodeData(p.Data, s.P.FromPeer, bytes)) {
    SendErrorPacket(s, "Bad data encoding");
    s.Why = Failure::Protocol;
    return false;
  }
  if (sink.ToText) {
    KeepText(sink, bytes);
  } else {
    uint32_t done = 0;
    if (dos::Write(t.File.F, bytes.data(), static_cast<uint32_t>(bytes.size()), done) != dos::Ok) {
      SendErrorPacket(s, "Disk full");
      ShowOutcome(s, base::Cp(" Plus de  PLACE DISQUE"));
      s.Why = Failure::File;
      return false;
    }
  }
  s.Shown.Done += static_cast<int64_t>(bytes.size());
  Acknowledge(s);
  return true;
}

// Z: the end of a file. A discard, or a size other than the one announced
// for a file sent as it is, is not a complete file: it is not kept. A whole
// file takes the place of its name's file.
void CloseTarget(Session& s, Sink& sink, Target& t, const Packet& p) {
  bool whole = p.Data.empty() || p.Data[0] != 'D';
  if (whole && !t.Announced.Text && t.Announced.Size >= 0 && t.Announced.Size != s.Shown.Done) whole = false;
  if (sink.ToText) {
    Acknowledge(s);
    return;
  }
  sink.Files.push_back({t.Name, s.Shown.Done});
  if (!whole) {
    dos::AbandonReplace(t.File);
    Acknowledge(s);
    ShowOutcome(s, base::Cp(" -> Fichier incomplet, non conservé !"));
    ++sink.FilesFailed;
  } else if (dos::CommitReplace(t.File) != dos::Ok) {
    // The sender is told: the file it sent is not there.
    SendErrorPacket(s, "Cannot store file");
    ShowOutcome(s, base::Cp(" -> Fichier non conservé !"));
    s.Why = Failure::File;
    ++sink.FilesFailed;
  } else {
    Acknowledge(s);
    ShowOutcome(s, base::Cp(" -> Transfert complet !"));
    ++sink.FilesStored;
  }
  ShowRate(s);
  t.Open = false;
}

// One packet of the batch; false when the conversation ends badly.
bool Take(Session& s, Sink& sink, Target& t, const Packet& p) {
  switch (p.Type) {
    case 'F':
      if (!sink.ToText) return OpenTarget(s, p, t);
      [[fallthrough]];  // a server that sends its reply as a file
    case 'X': Acknowledge(s); return true;
    case 'A':
      t.Announced = ParseAttributes(p.Data);
      if (!t.Announced.Text && t.Announced.Size >= 0) s.Shown.Size = t.Announced.Size;
      Acknowledge(s);
      return true;
    case 'D': return Store(s, sink, t, p);
    case 'Z':
      // A second Z without a file between: nothing more to close.
      if (sink.ToText || t.Open)
        CloseTarget(s, sink, t, p);
      else
        Acknowledge(s);
      return s.Why == Failure::None;
    case 'B':
      Acknowledge(s);
      if (!sink.ToText) ShowOutcome(s, base::Cp("-> Batch transfert complet !"));
      return true;
    default:
      SendErrorPacket(s, "Unexpected packet");
      s.Why = Failure::Protocol;
      return false;
  }
}

// The packets of the batch after the Send-Init.
bool ReceivePackets(Session& s, Sink& sink) {
  Target t;
  for (;;) {
    Packet p;
    bool ok = ReceiveNext(s, p);
    if (ok) {
      ++s.Packets;
      // The counter goes under the file's name line, which F shows.
      if (p.Type != 'F') ShowCounter(s);
      ok = Take(s, sink, t, p);
    }
    if (!ok) {
      ShowFailure(s);
      // The file in progress goes with the conversation; its name's file
      // stays as it was.
      if (t.Open) {
        dos::AbandonReplace(t.File);
        ShowOutcome(s, base::Cp(" -> Fichier non conservé !"));
      }
      return false;
    }
    if (p.Type == 'B') return sink.FilesFailed == 0;
  }
}

}  // namespace

bool ReceiveBatch(Session& s, Sink& sink, const Packet* init) {
  Packet first;
  if (init == nullptr) {
    ShowLine("KERMIT : Attente de l'envoyeur");
    s.Line.Flush();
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
  if (sink.ToText) StartProgress(s);
  return ReceivePackets(s, sink);
}

}  // namespace kermit
