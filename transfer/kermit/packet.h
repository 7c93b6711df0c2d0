// Kermit packets on the wire: MARK LEN SEQ TYPE DATA CHECK, short packets
// only (LEN at most 94), the three block checks, and a parser that finds
// packets in a byte stream.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kermit {

constexpr uint8_t kMark = 0x01;  // SOH
constexpr int kMaxLen = 94;      // the largest LEN of a short packet
constexpr int kMaxTries = 10;    // copies of one packet before giving up

// Printable encodings of small numbers, and the control-character toggle.
constexpr char ToChar(int n) { return static_cast<char>(n + 32); }
constexpr int UnChar(uint8_t c) { return c - 32; }
constexpr uint8_t Ctl(uint8_t c) { return c ^ 64; }

// The block check of the given type (1, 2 or 3) over the bytes from LEN to
// the end of the data, as the printable characters that end the packet.
std::string BlockCheck(std::string_view covered, int type);
// The Kermit CRC-16 (CCITT, reflected, initial value 0).
uint16_t KermitCrc(std::string_view bytes);

struct Packet {
  char Type = 0;
  int Seq = 0;       // 0 to 63; -1 for an error packet numbered out of range
  std::string Data;  // as on the wire (still encoded)
  int Check = 0;     // the block check it was read with (CheckFrame)
};

// The whole packet: MARK, LEN, SEQ, TYPE, the data, the check, then eol
// (nothing when eol is 0). The data must fit: 2 + data + check <= 94.
std::string BuildFrame(const Packet& p, int checkType, uint8_t eol = '\r');

// A packet found on the line, not yet checked: what follows LEN.
struct Frame {
  uint8_t Len = 0;   // the LEN byte
  std::string Body;  // SEQ TYPE DATA CHECK
};

// Feeds the parser one byte at a time. A MARK always starts a new packet,
// so a packet cut short is abandoned at the next one. Other control bytes
// are data: a sender may leave some unprefixed (C-Kermit's cautious
// prefixing does); a packet damaged on the way fails its check.
class FrameParser {
 public:
  enum class Result { None, Frame, Damaged };
  Result Feed(uint8_t byte, Frame& out);
  void Reset() { state_ = State::Idle; }
  // Bits 7 of every byte are dropped (a line with parity).
  bool StripParity = false;
  // A MARK with bit 7 set turns StripParity on (until the Send-Init is over).
  bool DetectParity = true;

 private:
  enum class State { Idle, Len, Body };
  State state_ = State::Idle;
  Frame frame_;
  size_t want_ = 0;
};

// The packet a frame holds when its check of the given type is right.
bool CheckFrame(const Frame& f, int checkType, Packet& out);

}  // namespace kermit
