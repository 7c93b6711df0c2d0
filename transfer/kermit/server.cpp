#include "transfer/kermit/server.h"

#include <cstdio>

#include "dos/dos.h"
#include "transfer/kermit/encode.h"
#include "transfer/kermit/init.h"
#include "transfer/kermit/receive.h"
#include "transfer/kermit/send.h"
#include "transfer/names.h"

namespace kermit {
namespace {

constexpr int kIdleWaitMs = 1000;

// Between two exchanges the server is where a new conversation starts.
void Idle(Session& s) {
  s.Negotiated = false;
  s.Check = 1;
  s.Seq = 0;
  s.Parser = FrameParser{};
  s.LastReply.clear();
  s.Packets = 0;
  s.Why = Failure::None;
  s.PeerText.clear();
}

enum class Wait { Command, Stop };

// The next command from the client, of any sequence number (each command
// starts a conversation of its own): commands carry block check 1. Keys
// other than Escape are left alone; nothing else ends the wait.
Wait NextCommand(Session& s, Packet& p) {
  for (;;) {
    uint8_t b = 0;
    size_t got = 0;
    switch (s.Line.Read(&b, 1, got, kIdleWaitMs)) {
      case transfer::Wait::Timeout: continue;
      case transfer::Wait::Key:
        if ((s.Line.TakeKey() & 0xFF) == 0x1B) return Wait::Stop;
        continue;
      case transfer::Wait::Done: break;
    }
    Frame f;
    if (s.Parser.Feed(b, f) == FrameParser::Result::Frame && CheckFrame(f, 1, p)) return Wait::Command;
  }
}

void Refuse(Session& s, const Packet& p, const char* text) {
  s.Seq = p.Seq;
  SendErrorPacket(s, text);
}

// I: the client's parameters for what follows; the answer is ours.
void AnswerParameters(Session& s, const Packet& p) {
  InitFields peers = ParseInit(p.Data);
  InitFields ours = OurFields(peers.Check, KermitOptions.Repeat, KermitOptions.OurTimeoutS);
  if (KermitOptions.Repeat) ours.Rept = peers.Rept;
  s.Seq = p.Seq;
  SendPacket(s, 'Y', p.Seq, InitData(ours), 1);
}

// R: only a regular file of this folder, by the name rules of a received
// file (no path, no link): a client cannot read beyond the folder.
void SendAsked(Session& s, const Packet& p, Served& done) {
  done.Name = DecodedText(s, p.Data);
  if (!IsSafeReceivedName(done.Name) || dos::KindOf(done.Name) != dos::EntryKind::File) {
    Refuse(s, p, "File not found");
    return;
  }
  // Sent under its DOS name, whatever case it was asked in.
  std::string dosName = done.Name;
  dos::SearchRec rec;
  if (dos::FindFirst(done.Name, dos::AnyFile, rec) == dos::Ok) {
    done.Size = rec.Size;
    dosName = rec.Name;
  }
  dos::FindClose(rec);
  done.Ok = SendBatch(s, {dosName}, true);
}

void Receive(Session& s, const Packet& p, Served& done) {
  Sink files;
  done.Ok = ReceiveBatch(s, files, &p);
  done.Stored = files.FilesStored;
  for (const Sink::Arrived& a : files.Files) {
    if (!done.Name.empty()) done.Name += " ";
    done.Name += a.Name;
    done.Size = done.Size < 0 ? a.Size : done.Size + a.Size;
  }
}

// G: the directory, or the end of the server; true for the end.
bool Generic(Session& s, const Packet& p, Served& done) {
  std::string data = DecodedText(s, p.Data);
  done.Generic = data.empty() ? ' ' : data[0];
  switch (done.Generic) {
    case 'F':
    case 'L':
      s.Seq = p.Seq;
      Acknowledge(s);
      done.Ok = true;
      return true;
    case 'D': {
      std::string text = FolderListing();
      done.Size = static_cast<int64_t>(text.size());
      done.Ok = SendText(s, text);
      return false;
    }
    default: Refuse(s, p, "Unimplemented server command"); return false;
  }
}

}  // namespace

std::string FolderListing() {
  std::string text;
  dos::SearchRec rec;
  for (int r = dos::FindFirst("*.*", dos::Directory, rec); r == dos::Ok; r = dos::FindNext(rec)) {
    if (rec.Name == "." || rec.Name == "..") continue;
    char line[64];
    if (rec.Attr & dos::Directory)
      std::snprintf(line, sizeof line, "%-12s  <DIR>\r\n", rec.Name.c_str());
    else
      std::snprintf(line, sizeof line, "%-12s %10ld\r\n", rec.Name.c_str(), static_cast<long>(rec.Size));
    text += line;
  }
  dos::FindClose(rec);
  return text;
}

ServerEnd Serve(Session& s, const std::function<void(const Served&)>& report) {
  for (;;) {
    Idle(s);
    Packet p;
    if (NextCommand(s, p) == Wait::Stop) {
      SendErrorPacket(s, "Server stopped by the user");
      return ServerEnd::Stopped;
    }
    Served done;
    done.Type = p.Type;
    bool finished = false;
    switch (p.Type) {
      case 'I': AnswerParameters(s, p); continue;
      case 'S': Receive(s, p, done); break;
      case 'R': SendAsked(s, p, done); break;
      case 'G': finished = Generic(s, p, done); break;
      // What a client says outside a conversation (a stray NAK or ACK, its
      // error packet after a failure) asks for nothing.
      case 'N':
      case 'Y':
      case 'E': continue;
      // A host command (C) is never run on this side.
      default: Refuse(s, p, "Unimplemented server command");
    }
    if (s.Why == Failure::Stopped) {
      report(done);
      return ServerEnd::Stopped;
    }
    report(done);
    if (finished) return ServerEnd::Finished;
  }
}

}  // namespace kermit
