#include "transfer/kermit/send.h"

#include <algorithm>
#include <cstring>

#include "base/cp437.h"
#include "console/console.h"
#include "dos/dos.h"
#include "transfer/kermit/attr.h"
#include "transfer/kermit/show.h"
#include "transfer/work_area.h"
#include "transfer/names.h"

namespace kermit {
namespace {

// The file's bytes, read ahead so that a packet never waits on the disk,
// and always enough of them to fill a packet of repeats (94 x 94 bytes).
struct Source {
  dos::File File;
  std::vector<uint8_t> Data;
  size_t Pos = 0;
  int64_t Acknowledged = 0;  // bytes of the file the receiver has ACKed
  bool Ended = false;
  bool Failed = false;

  void Fill() {
    if (Ended || Data.size() - Pos >= 16384) return;
    Data.erase(Data.begin(), Data.begin() + static_cast<long>(Pos));
    Pos = 0;
    size_t had = Data.size();
    Data.resize(had + 32768);
    uint32_t got = 0;
    if (dos::Read(File, Data.data() + had, 32768, got) != dos::Ok) Failed = true;
    Data.resize(had + got);
    if (got < 32768) Ended = true;
  }
};

bool SendInit(Session& s) {
  InitFields ours = OurFields(KermitOptions.Check, KermitOptions.Repeat, KermitOptions.OurTimeoutS);
  s.Seq = 0;
  s.Check = 1;
  Packet reply;
  if (!Exchange(s, 'S', InitData(ours), reply)) return false;
  s.P = Negotiate(ours, ParseInit(reply.Data));
  s.Negotiated = true;
  s.Parser.DetectParity = false;
  s.Check = s.P.Check;
  s.Seq = 1;
  return true;
}

std::string Encoded(const Session& s, const std::string& text) {
  std::string out;
  EncodeData(reinterpret_cast<const uint8_t*>(text.data()), text.size(), s.P.ToPeer, 90, out);
  return out;
}

// One packet of the conversation, counted on the screen.
bool Step(Session& s, char type, const std::string& data, Packet& reply) {
  ++s.Packets;
  ShowCounter(s);
  if (!Exchange(s, type, data, reply)) return false;
  s.Seq = (s.Seq + 1) & 63;
  return true;
}

enum class FileEnd { Done, Skipped, Failed };

// The data of one file, then its end. A receiver that cancels the file
// (X in an ACK) or the batch (Z) has it ended with a discard.
FileEnd SendData(Session& s, Source& src, bool& batchCancelled) {
  auto room = static_cast<size_t>(s.P.SendMaxLen - 2 - s.Check);
  Packet reply;
  for (;;) {
    src.Fill();
    if (src.Failed) {
      ShowOutcome(s, base::Cp("EOF inattendu !"));
      SendErrorPacket(s, "File read error");
      return FileEnd::Failed;
    }
    if (src.Pos == src.Data.size()) break;
    std::string data;
    const size_t taken = EncodeData(src.Data.data() + src.Pos, src.Data.size() - src.Pos, s.P.ToPeer, room, data);
    src.Pos += taken;
    if (!Step(s, 'D', data, reply)) return FileEnd::Failed;
    src.Acknowledged += static_cast<int64_t>(taken);
    s.Shown.Done = src.Acknowledged;
    if (!reply.Data.empty() && (reply.Data[0] == 'X' || reply.Data[0] == 'Z')) {
      batchCancelled = reply.Data[0] == 'Z';
      return Step(s, 'Z', "D", reply) ? FileEnd::Skipped : FileEnd::Failed;
    }
  }
  return Step(s, 'Z', "", reply) ? FileEnd::Done : FileEnd::Failed;
}

bool OpenSource(const std::string& path, Source& src, Attributes& a) {
  uint32_t size = 0;
  std::string name = dos::NormalizeDosName(path);
  if (dos::Open(src.File, name, dos::Mode::Read) != dos::Ok || dos::FileSize(src.File, size) != dos::Ok) return false;
  a.Size = size;
  dos::SearchRec rec;
  if (dos::FindFirst(name, dos::AnyFile, rec) == dos::Ok) a.Date = KermitDate(rec.Time);
  dos::FindClose(rec);
  return true;
}

// One file: its name, its attributes when both sides take them, its data.
FileEnd SendOne(Session& s, const std::string& path, bool& batchCancelled) {
  std::string name = HeaderName(path);
  ShowFileLine(s, name);
  Source src;
  Attributes a;
  if (!OpenSource(path, src, a)) {
    ShowOutcome(s, base::Cp("Impossible d'ouvrir ") + name);
    return FileEnd::Skipped;
  }
  StartProgress(s, a.Size);
  Packet reply;
  FileEnd end = FileEnd::Failed;
  if (Step(s, 'F', Encoded(s, name), reply)) {
    // The name the receiver stores the file under, when it says so.
    std::string used = DecodedText(s, reply.Data);
    if (!used.empty() && used != name) {
      console::GotoXY(1, console::WhereY());
      console::ClrEol();
      console::WriteLn(base::Cp(" -> ") + PrintableName(used));
      s.Shown.LineOpen = false;
    }
    end = FileEnd::Done;
    // Attribute data is sent as it is: its tags ('#' the date) are not prefixed.
    if (s.P.Attributes && Step(s, 'A', AttributeData(a), reply) && !reply.Data.empty() && reply.Data[0] == 'N') {
      ShowOutcome(s, base::Cp(" Fichier refusé"));
      end = Step(s, 'Z', "D", reply) ? FileEnd::Skipped : FileEnd::Failed;
    } else if (s.Why == Failure::None) {
      end = SendData(s, src, batchCancelled);
    } else {
      end = FileEnd::Failed;
    }
  }
  if (end == FileEnd::Done) ShowOutcome(s, base::Cp(" -> Transfert complet !"));
  if (end == FileEnd::Failed) ShowFailure(s);
  if (end == FileEnd::Skipped) EndCounterLine(s);
  // After a failure the rate counts what the receiver acknowledged.
  ShowRate(s);
  return end;
}

}  // namespace

bool SendText(Session& s, const std::string& text) {
  Packet reply;
  if (!SendInit(s) || !Step(s, 'X', "", reply)) {
    ShowFailure(s);
    return false;
  }
  Source src;
  src.Data.assign(text.begin(), text.end());
  src.Ended = true;
  bool cancelled = false;
  if (SendData(s, src, cancelled) == FileEnd::Failed || !Step(s, 'B', "", reply)) {
    ShowFailure(s);
    return false;
  }
  return true;
}

bool SendBatch(Session& s, const std::vector<std::string>& dosPaths, bool asReply) {
  ShowLine("KERMIT : Attente du receveur");
  if (!asReply) {
    s.Line.Pause(KermitOptions.PauseMs);
    s.Line.Flush();
  }
  if (!SendInit(s)) {
    ShowFailure(s);
    return false;
  }
  bool allSent = true, batchCancelled = false;
  for (const std::string& path : dosPaths) {
    if (batchCancelled) break;
    FileEnd end = SendOne(s, path, batchCancelled);
    if (end == FileEnd::Failed) return false;
    if (end == FileEnd::Skipped) allSent = false;
  }
  Packet reply;
  s.Shown.Counting = false;
  if (!Step(s, 'B', "", reply)) {
    ShowFailure(s);
    return false;
  }
  ShowOutcome(s, base::Cp("-> Batch transfert complet !"));
  return allSent && !batchCancelled;
}

}  // namespace kermit
