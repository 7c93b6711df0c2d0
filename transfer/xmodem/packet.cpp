#include "transfer/xmodem/packet.h"

#include "transfer/xmodem/crc.h"

namespace xmodem {

using transfer::Note;
using transfer::Wait;

void Watch(Session& s) {
  s.Key = 0;
  s.Stopped = false;
}

void SendCancel(Session& s) {
  const uint8_t cancel[5] = {kCan, kCan, kCan, kCan, kCan};
  s.Line.Write(cancel, sizeof cancel);
}

void StopByEscape(Session& s) {
  SendCancel(s);
  s.Show.Say(Note::Stopped);
  s.Stopped = true;
}

namespace {

void KeepKey(Session& s) {
  uint16_t k = s.Line.TakeKey();
  if (s.Key == 0) s.Key = k;
}

// count bytes, as long as they take; a key reads as 0 in its byte's place.
void ReadBytes(Session& s, uint8_t* data, size_t count) {
  size_t got = 0;
  if (s.Line.Read(data, count, got, transfer::kNoLimit) == Wait::Key) KeepKey(s);
}

uint8_t ReadByte(Session& s) {
  uint8_t b = 0;
  ReadBytes(s, &b, 1);
  return b;
}

bool WriteBytes(Session& s, const uint8_t* data, size_t count) {
  if (s.Line.Write(data, count)) return true;
  KeepKey(s);
  return false;
}

// Stops the transfer when the key that ended the last waits was Escape.
bool EscapeEndedTheWait(Session& s) {
  uint16_t k = s.Key;
  s.Key = 0;
  if ((k & 0xFF) != 0x1B) return false;
  StopByEscape(s);
  return true;
}

}  // namespace

bool EscapePressed(Session& s) {
  while (s.Line.KeyPressed())
    if ((s.Line.TakeKey() & 0xFF) == 0x1B) return true;
  return false;
}

bool SendPacket(Session& s, int block, uint16_t length, const uint8_t* data, uint8_t mode) {
  uint8_t frame[3 + 1024 + 2];
  auto b = static_cast<uint8_t>(block & 0xFF);
  size_t n = 0;
  frame[n++] = length == 1024 ? kStx : kSoh;
  frame[n++] = b;
  frame[n++] = static_cast<uint8_t>(255 - b);
  for (uint16_t i = 0; i < length; ++i) frame[n++] = data[i];
  if (mode == kNak) {
    frame[n++] = ChecksumOf(data, length);
  } else {
    uint16_t crc = CrcOf(data, length);
    frame[n++] = static_cast<uint8_t>(crc >> 8);
    frame[n++] = static_cast<uint8_t>(crc & 0xFF);
  }
  for (int attempt = 1;; ++attempt) {
    // Queueing waits for room, so that a stream loses nothing.
    if (!WriteBytes(s, frame, n)) {
      if (!EscapeEndedTheWait(s)) s.Show.Say(Note::OutOfSync);
      return false;
    }
    if (mode == kModeStream) return true;
    uint8_t r = ReadByte(s);
    if (EscapeEndedTheWait(s)) return false;
    if (r == kCan) {
      s.Show.Say(Note::ReceiverStopped);
      return false;
    }
    if (r == kAck) return true;
    // A receiver that lost the header or the first data packet asks for it
    // again with its start character, as it asked the first time.
    bool askedAgain = r == kNak || (r == kModeCrc && block <= 1);
    if (!askedAgain) {
      s.Show.Say(Note::OutOfSync);
      return false;
    }
    if (attempt == 3) {
      s.Show.Say(Note::SendTimeout);
      return false;
    }
  }
}

// One packet's head, body, check and reply in the order the wire carries
// them, retries included: kept whole past the complexity limit.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
bool ReceivePacket(Session& s, int expected, uint16_t& length, uint8_t* data, uint8_t mode, bool& endOfFile) {
  // What follows the first byte: number, complement, data, check.
  uint8_t rest[2 + 1024 + 2];
  for (int attempt = 1;;) {
    uint8_t h = ReadByte(s);
    if (EscapeEndedTheWait(s)) return false;
    if (h == kSoh) {
      length = 128;
    } else if (h == kStx) {
      length = 1024;
    } else if (h == kEot) {
      s.Line.WriteByte(kAck);
      endOfFile = true;
      return true;
    } else if (h == kCan) {
      s.Show.Say(Note::SenderStopped);
      return false;
    } else {
      s.Show.Say(Note::ExpectedHead);
      return false;
    }
    const size_t checkLength = mode == kNak ? 1 : 2;
    ReadBytes(s, rest, 2 + length + checkLength);  // one read: the packet is on its way whole
    uint8_t block = rest[0];                       // the complement is not checked
    for (uint16_t i = 0; i < length; ++i) data[i] = rest[2 + i];
    const uint8_t* c = rest + 2 + length;
    uint16_t check = c[0];
    uint16_t computed = ChecksumOf(data, length);
    if (mode != kNak) {
      check = static_cast<uint16_t>(check << 8 | c[1]);
      computed = CrcOf(data, length);
    }
    if (EscapeEndedTheWait(s)) return false;
    if (mode == kModeStream) return true;
    if (check == computed) {
      if (block == (expected & 0xFF)) {
        s.Line.WriteByte(kAck);
        return true;
      }
      // The previous packet again: the sender missed our ACK. It was kept
      // already; acknowledge it and wait for the one we expect.
      if (expected >= 1 && block == ((expected - 1) & 0xFF)) {
        s.Line.WriteByte(kAck);
        continue;
      }
    }
    s.Show.Say(Note::BadPacket);
    s.Line.WriteByte(kNak);
    if (attempt == 3) {
      s.Show.Say(Note::ReceiveTimeout);
      return false;
    }
    ++attempt;
  }
}

bool WaitReceiverStart(Session& s, uint8_t& mode, bool flush) {
  if (flush) s.Line.Flush();
  uint8_t r = ReadByte(s);
  if (EscapeEndedTheWait(s)) return false;
  if (r == kNak || r == kModeCrc || r == kModeStream) mode = r;
  return true;
}

bool ReceiverStart(Session& s, uint8_t startChar) {
  s.Line.Flush();
  s.Show.Say(Note::StartLast);
  s.Show.Say(Note::PressAKey);
  // An extended key counts by its second half, the scan code.
  uint16_t word = s.Line.TakeKey();
  uint8_t key = (word & 0xFF) != 0 ? static_cast<uint8_t>(word) : static_cast<uint8_t>(word >> 8);
  if (key == 0x1B) {
    StopByEscape(s);
    return false;
  }
  s.Line.WriteByte(startChar);
  s.Show.Say(startChar == kNak          ? Note::ModeXmodem
             : startChar == kModeCrc    ? Note::ModeYmodem
             : startChar == kModeStream ? Note::ModeYmodemG
                                        : Note::ModeOther);
  s.Line.Unread(ReadByte(s));
  return !EscapeEndedTheWait(s);
}

bool SendEot(Session& s) {
  for (int n = 0; n < 11; ++n) {
    s.Line.WriteByte(kEot);
    uint8_t r = ReadByte(s);
    if (EscapeEndedTheWait(s)) return false;
    if (r == kAck) return true;
  }
  return false;
}

}  // namespace xmodem
