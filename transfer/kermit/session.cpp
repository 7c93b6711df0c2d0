#include "transfer/kermit/session.h"

#include "transfer/kermit/show.h"

namespace kermit {

Options KermitOptions;
void ResetKermitOptions() { KermitOptions = Options{}; }

namespace {

int Prev(int seq) { return (seq + 63) & 63; }
int Next(int seq) { return (seq + 1) & 63; }

bool CheckWithParity(Session& s, const Frame& f, int check, Packet& p) {
  if (CheckFrame(f, check, p)) return true;
  // Before the parameters are agreed a peer may be on a line with parity:
  // its packets check once bit 7 is gone, and from then on it is dropped.
  if (s.Negotiated || s.Parser.StripParity) return false;
  Frame stripped = f;
  stripped.Len &= 0x7F;
  for (char& c : stripped.Body) c = static_cast<char>(c & 0x7F);
  if (!CheckFrame(stripped, check, p)) return false;
  s.Parser.StripParity = true;
  return true;
}

// Checks a frame with the block check it must carry: 1 for command
// packets, the one in force for the rest. An error or a NAK is taken with
// whichever check it verifies with: a peer may send those before or after
// the switch, and neither can make a transfer succeed.
bool Verify(Session& s, const Frame& f, Packet& p) {
  if (f.Body.size() < 3) return false;
  char type = static_cast<char>(f.Body[1] & (s.Parser.StripParity ? 0x7F : 0xFF));
  if (AlwaysCheck1(type)) return CheckWithParity(s, f, 1, p);
  if (CheckWithParity(s, f, s.Check, p)) return true;
  if (type == 'E' || type == 'N')
    for (int c = 1; c <= 3; ++c)
      if (c != s.Check && CheckWithParity(s, f, c, p)) return true;
  return false;
}

void Fail(Session& s, Failure why, const char* tell) {
  s.Why = why;
  if (tell != nullptr) SendErrorPacket(s, tell);
}

// What waiting for a packet gave: Got, Bad (damaged, a wrong check),
// Timeout, Key (a key other than Escape), Stop (Escape).
enum class Read { Got, Bad, Timeout, Key, Stop };

// A byte at a time: the parser restarts at every MARK, so a length it has
// not checked yet cannot tell how much to wait for.
Read ReadPacket(Session& s, Packet& p, int ms) {
  const int64_t deadline = s.Line.NowMs() + ms;
  for (;;) {
    int64_t left = deadline - s.Line.NowMs();
    uint8_t b = 0;
    size_t got = 0;
    transfer::Wait w = left <= 0 ? transfer::Wait::Timeout : s.Line.Read(&b, 1, got, static_cast<int>(left));
    if (w == transfer::Wait::Timeout) return Read::Timeout;
    if (w == transfer::Wait::Key) return (s.Line.TakeKey() & 0xFF) == 0x1B ? Read::Stop : Read::Key;
    Frame f;
    FrameParser::Result r = s.Parser.Feed(b, f);
    if (r == FrameParser::Result::Damaged) return Read::Bad;
    if (r == FrameParser::Result::Frame) {
      if (!Verify(s, f, p)) return Read::Bad;
      s.PeerHeard = true;
      return Read::Got;
    }
  }
}

// Escape while our packet is in flight. A peer busy with that packet
// reads nothing until it has answered it: an error packet sent at once is
// lost (the calculator then retries for a minute). So the reply is awaited
// first, within the packet's time-out, and the error packet goes out
// numbered as the packet the peer then expects. A peer never heard from
// is not waited for, nor is one after a second key.
void StopInFlight(Session& s, bool initReply) {
  const int64_t deadline = s.Line.NowMs() + s.WaitMs();
  while (s.PeerHeard) {
    const int64_t left = deadline - s.Line.NowMs();
    if (left <= 0) break;
    Packet p;
    Read r = ReadPacket(s, p, static_cast<int>(left));
    if (r == Read::Timeout || r == Read::Key || r == Read::Stop) break;
    if (r != Read::Got) continue;
    if (p.Type == 'E') {
      // The peer stopped as well: nothing to tell it.
      s.Why = Failure::Stopped;
      return;
    }
    const bool answered = (p.Type == 'Y' && p.Seq == s.Seq) || (p.Type == 'N' && p.Seq == Next(s.Seq));
    if (answered && !initReply) s.Seq = Next(s.Seq);
    if (answered || (initReply && p.Seq == s.Seq) || (p.Type == 'N' && p.Seq == s.Seq)) break;
  }
  Fail(s, Failure::Stopped, "Transfer stopped by the user");
}

}  // namespace

bool AlwaysCheck1(char type) { return type == 'S' || type == 'I' || type == 'R' || type == 'G' || type == 'C'; }

void SendPacket(Session& s, char type, int seq, const std::string& data, int check) {
  if (check == 0) check = AlwaysCheck1(type) ? 1 : s.Check;
  std::string out;
  if (s.Negotiated) out.assign(static_cast<size_t>(s.P.PadCount), s.P.PadChar);
  out += BuildFrame(Packet{type, seq, data}, check, static_cast<uint8_t>(s.Negotiated ? s.P.Eol : '\r'));
  if (type == 'Y') s.LastReply = out;
  s.Line.Write(out.data(), out.size());
}

bool Exchange(Session& s, char type, const std::string& data, Packet& reply, bool initReply) {
  int tries = 0;
  bool resend = true;
  while (tries < kMaxTries) {
    if (resend) {
      SendPacket(s, type, s.Seq, data);
      ++tries;
    }
    resend = true;
    Packet p;
    Read r = ReadPacket(s, p, s.WaitMs());
    if (r == Read::Stop) {
      StopInFlight(s, initReply);
      return false;
    }
    if (r == Read::Timeout && !s.PeerHeard && !s.HintShown) {
      // Nothing ever came back: say what to check while the tries go on.
      ShowNoAnswerHint(s);
      s.HintShown = true;
    }
    if (r != Read::Got) continue;
    if (p.Type == 'E') {
      s.Why = Failure::PeerError;
      s.PeerText = DecodedText(s, p.Data);
      return false;
    }
    if ((p.Type == 'Y' || (initReply && p.Type == 'S')) && p.Seq == s.Seq) {
      reply = p;
      return true;
    }
    // A NAK of the next packet: the peer has this one. Only with the check
    // in force: a NAK taken with another check may be damage that passed.
    if (!initReply && p.Type == 'N' && p.Seq == Next(s.Seq) && p.Check == s.Check) {
      reply = Packet{'Y', s.Seq, ""};
      return true;
    }
    if (p.Type == 'N' && p.Seq == s.Seq) continue;
    // Anything else is stale (an old ACK, a stray NAK): wait on, but it
    // uses up a try, so that a chattering line still ends.
    resend = false;
    ++tries;
  }
  Fail(s, Failure::Retries, "Too many retries");
  return false;
}

bool ReceiveNext(Session& s, Packet& p, bool patient) {
  int tries = 0;
  for (;;) {
    Packet q;
    Read r = ReadPacket(s, q, s.WaitMs());
    if (r == Read::Stop || (patient && r == Read::Key)) {
      Fail(s, Failure::Stopped, "Transfer stopped by the user");
      return false;
    }
    if (r == Read::Got) {
      if (q.Type == 'E') {
        s.Why = Failure::PeerError;
        s.PeerText = DecodedText(s, q.Data);
        return false;
      }
      if (q.Seq == s.Seq) {
        p = q;
        return true;
      }
    }
    if (!(patient && r == Read::Timeout) && ++tries >= kMaxTries) {
      Fail(s, Failure::Retries, "Too many retries");
      return false;
    }
    // The previous packet again: our reply was lost; it was kept already.
    if (r == Read::Got && q.Seq == Prev(s.Seq) && !s.LastReply.empty())
      s.Line.Write(s.LastReply.data(), s.LastReply.size());
    else
      SendPacket(s, 'N', s.Seq, "");
  }
}

void Acknowledge(Session& s, const std::string& data, int check) {
  SendPacket(s, 'Y', s.Seq, data, check);
  s.Seq = Next(s.Seq);
}

void SendErrorPacket(Session& s, const std::string& text) {
  std::string data;
  Encoding e = s.Negotiated ? s.P.ToPeer : Encoding{};
  EncodeData(reinterpret_cast<const uint8_t*>(text.data()), text.size(), e, 80, data);
  SendPacket(s, 'E', s.Seq, data);
}

std::string DecodedText(const Session& s, const std::string& data) {
  Encoding e = s.Negotiated ? s.P.FromPeer : Encoding{};
  std::string out;
  if (!DecodeData(data, e, out)) out = data;
  return out;
}

}  // namespace kermit
