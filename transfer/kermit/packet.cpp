#include "transfer/kermit/packet.h"

namespace kermit {

uint16_t KermitCrc(std::string_view bytes) {
  uint16_t crc = 0;
  for (unsigned char c : bytes) {
    // Four bits at a time, low nibble first: the reflected CCITT polynomial.
    uint16_t q = (crc ^ c) & 0x0F;
    crc = static_cast<uint16_t>((crc >> 4) ^ (q * 0x1081));
    q = (crc ^ (c >> 4)) & 0x0F;
    crc = static_cast<uint16_t>((crc >> 4) ^ (q * 0x1081));
  }
  return crc;
}

std::string BlockCheck(std::string_view covered, int type) {
  if (type == 3) {
    uint16_t crc = KermitCrc(covered);
    return {ToChar((crc >> 12) & 0x0F), ToChar((crc >> 6) & 0x3F), ToChar(crc & 0x3F)};
  }
  unsigned sum = 0;
  for (unsigned char c : covered) sum += c;
  if (type == 2) {
    sum &= 0xFFF;
    return {ToChar((sum >> 6) & 0x3F), ToChar(sum & 0x3F)};
  }
  return {ToChar((sum + ((sum & 0xC0) >> 6)) & 0x3F)};
}

std::string BuildFrame(const Packet& p, int checkType, uint8_t eol) {
  std::string covered;
  covered += ToChar(static_cast<int>(2 + p.Data.size()) + checkType);
  covered += ToChar(p.Seq & 63);
  covered += p.Type;
  covered += p.Data;
  std::string out(1, static_cast<char>(kMark));
  out += covered;
  out += BlockCheck(covered, checkType);
  if (eol != 0) out += static_cast<char>(eol);
  return out;
}

FrameParser::Result FrameParser::Feed(uint8_t byte, Frame& out) {
  // Before the parameters are agreed a raw 81h is a MARK with a parity
  // bit (a sender prefixes that byte even when it leaves others bare).
  if (DetectParity && byte == (kMark | 0x80)) StripParity = true;
  if (StripParity) byte &= 0x7F;
  if (byte == kMark) {
    state_ = State::Len;
    return Result::None;
  }
  switch (state_) {
    case State::Idle: return Result::None;
    case State::Len: {
      int n = UnChar(byte);
      // SEQ, TYPE and at least one check character; LEN 0 (a long packet)
      // is not spoken here. C-Kermit counts one more than the length it
      // was given (LEN 95, a DEL, for 94): taken.
      if (n < 3 || n > kMaxLen + 1) {
        state_ = State::Idle;
        return Result::Damaged;
      }
      frame_.Len = byte;
      frame_.Body.clear();
      want_ = static_cast<size_t>(n);
      state_ = State::Body;
      return Result::None;
    }
    case State::Body:
      frame_.Body += static_cast<char>(byte);
      if (frame_.Body.size() < want_) return Result::None;
      state_ = State::Idle;
      out = frame_;
      return Result::Frame;
  }
  return Result::None;
}

bool CheckFrame(const Frame& f, int checkType, Packet& out) {
  size_t n = f.Body.size();
  auto clen = static_cast<size_t>(checkType);
  if (n < 2 + clen) return false;
  std::string covered(1, static_cast<char>(f.Len));
  covered.append(f.Body, 0, n - clen);
  if (BlockCheck(covered, checkType) != std::string_view(f.Body).substr(n - clen)) return false;
  int seq = UnChar(static_cast<uint8_t>(f.Body[0]));
  // An error packet is read whatever its number: the S/SX with its memory
  // full sends one numbered out of range, and its reason must be shown.
  if (seq < 0 || seq > 63) {
    if (f.Body[1] != 'E') return false;
    seq = -1;
  }
  out.Seq = seq;
  out.Type = f.Body[1];
  out.Data = f.Body.substr(2, n - 2 - clen);
  out.Check = checkType;
  return true;
}

}  // namespace kermit
