/*
 * Turns Send-Init parameters into the ten-character data field and back, then settles what both
 * sides can use. Sender and receiver each build their fields with OurFields, send them through
 * InitData, read the peer's with ParseInit and pass both to Negotiate. No state is kept here: the
 * caller stores the result in its session.
 */
#include "transfer/kermit/init.h"

#include <algorithm>

#include "transfer/kermit/packet.h"

namespace kermit {
namespace {

constexpr int kCapasAttributes = 0x08;

// Blank, 'N' (78) and 'Y' (89) fall outside both ranges, so an answer in the Qbin field cannot be
// mistaken for a prefix.
bool IsPrefixChar(char c) { return (c >= 33 && c <= 62) || (c >= 96 && c <= 126); }

}  // namespace

InitFields OurFields(int check, bool repeat, int timeoutS) {
  InitFields f;
  f.MaxLen = kMaxLen;
  f.TimeoutS = timeoutS;
  f.Qbin = 'Y';
  f.Check = check;
  f.Rept = repeat ? '~' : ' ';
  f.Attributes = true;
  return f;
}

// The order is fixed, since ParseInit finds fields by position. With check 3, repeat and a 5 s
// time-out the result is "~% @-#Y3~(": 94 + 32 is '~', CR 13 + 32 is '-'.
std::string InitData(const InitFields& f) {
  std::string d;
  d += ToChar(f.MaxLen);
  d += ToChar(f.TimeoutS);
  d += ToChar(f.PadCount);
  d += static_cast<char>(Ctl(static_cast<uint8_t>(f.PadChar)));
  d += ToChar(f.Eol);
  d += f.Qctl;
  d += f.Qbin;
  d += static_cast<char>('0' + f.Check);
  d += f.Rept;
  d += ToChar(f.Attributes ? kCapasAttributes : 0);
  return d;
}

InitFields ParseInit(std::string_view data) {
  InitFields f;
  // -1 stands for a field past the end or blank, which leaves the default from InitFields in
  // place.
  auto field = [&](size_t i) -> int { return i < data.size() && data[i] != ' ' ? static_cast<uint8_t>(data[i]) : -1; };
  if (int c = field(0); c >= 0) f.MaxLen = std::clamp(UnChar(static_cast<uint8_t>(c)), 10, kMaxLen);
  if (int c = field(1); c >= 0) f.TimeoutS = std::clamp(UnChar(static_cast<uint8_t>(c)), 1, 94);
  if (int c = field(2); c >= 0) f.PadCount = std::clamp(UnChar(static_cast<uint8_t>(c)), 0, 94);
  if (int c = field(3); c >= 0) f.PadChar = static_cast<char>(Ctl(static_cast<uint8_t>(c)));
  if (int c = field(4); c >= 0) {
    int eol = UnChar(static_cast<uint8_t>(c));
    if (eol >= 1 && eol < 32) f.Eol = static_cast<char>(eol);
  }
  if (int c = field(5); c >= 0 && IsPrefixChar(static_cast<char>(c))) f.Qctl = static_cast<char>(c);
  if (int c = field(6); c >= 0) f.Qbin = static_cast<char>(c);
  if (int c = field(7); c >= '1' && c <= '3') f.Check = c - '0';
  if (int c = field(8); c >= 0 && IsPrefixChar(static_cast<char>(c))) f.Rept = static_cast<char>(c);
  // CAPAS: the first capability byte (more follow while bit 0 is set).
  if (int c = field(9); c >= 0) f.Attributes = (UnChar(static_cast<uint8_t>(c)) & kCapasAttributes) != 0;
  return f;
}

Agreed Negotiate(const InitFields& ours, const InitFields& peers) {
  Agreed a;
  // Length, padding and end of line come from the peer, because they describe what it can receive.
  a.SendMaxLen = std::min(peers.MaxLen, kMaxLen);
  a.PeerTimeoutS = peers.TimeoutS;
  a.PadCount = peers.PadCount;
  a.PadChar = peers.PadChar;
  a.Eol = peers.Eol;
  a.ToPeer.Qctl = ours.Qctl;
  a.FromPeer.Qctl = peers.Qctl;
  // 8th-bit prefixing: one side names the prefix, the other agrees (or
  // names the same one).
  char qbin = 0;
  if (IsPrefixChar(peers.Qbin) && (ours.Qbin == 'Y' || ours.Qbin == peers.Qbin))
    qbin = peers.Qbin;
  else if (IsPrefixChar(ours.Qbin) && peers.Qbin == 'Y')
    qbin = ours.Qbin;
  // A prefix that clashes with the control prefix cannot be used.
  if (qbin == ours.Qctl || qbin == peers.Qctl) qbin = 0;
  a.ToPeer.Qbin = a.FromPeer.Qbin = qbin;
  char rept = 0;
  // Repeat counts need the same character from both sides, distinct from every other prefix;
  // otherwise 0 turns them off in both directions.
  if (IsPrefixChar(ours.Rept) && ours.Rept == peers.Rept && ours.Rept != qbin && ours.Rept != ours.Qctl &&
      ours.Rept != peers.Qctl)
    rept = ours.Rept;
  a.ToPeer.Rept = a.FromPeer.Rept = rept;
  // Differing checks fall back to the one-character sum: 3 against 2 gives 1.
  a.Check = ours.Check == peers.Check ? ours.Check : 1;
  a.Attributes = ours.Attributes && peers.Attributes;
  return a;
}

}  // namespace kermit
