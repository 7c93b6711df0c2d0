#include "transfer/serial_line.h"

#include <chrono>

#include "console/console.h"
#include "serial/serial.h"

namespace transfer {
namespace {

using Clock = std::chrono::steady_clock;

// When the line last carried a byte, ours or the peer's, over every session
// of the run. A pause before a new command only needs what is left of it
// since then: a command long after the last exchange goes at once.
Clock::time_point g_lastTraffic;

void Traffic() { g_lastTraffic = Clock::now(); }

}  // namespace

SerialLine::SerialLine(uint8_t port) : port_(port) {
  TakeWaitKey();  // a key of an earlier wait is no part of this conversation
}

Wait SerialLine::KeptKey() {
  uint16_t k = TakeWaitKey();
  if (k != 0 && key_ == 0) key_ = k;
  return k != 0 ? Wait::Key : Wait::Done;
}

Wait SerialLine::Read(uint8_t* data, size_t count, size_t& got, int ms) {
  got = 0;
  if (ms == kNoLimit) {
    // The driver's own block read: a key reads as a 0 in the place of the
    // byte it interrupted, and is kept.
    if (count == 1)
      data[0] = ReceiveByte(port_);
    else
      ReceiveBlock(port_, data, count);
    got = count;
    Traffic();
    return KeptKey();
  }
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (got < count) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return Wait::Timeout;
    switch (ReceiveByteWithin(port_, static_cast<int>(left), data[got])) {
      case LineWait::Byte: ++got; break;
      case LineWait::Key: return Wait::Key;
      case LineWait::Timeout: return Wait::Timeout;
    }
    Traffic();
  }
  return Wait::Done;
}

bool SerialLine::Write(const uint8_t* data, size_t count) {
  bool ok = SendBlock(port_, data, count);
  Traffic();
  if (!ok) KeptKey();
  return ok;
}

void SerialLine::Unread(uint8_t byte) { UngetByte(port_, byte); }

void SerialLine::Flush() { FlushReceive(port_); }

uint16_t SerialLine::TakeKey() {
  if (key_ != 0) {
    uint16_t k = key_;
    key_ = 0;
    return k;
  }
  uint8_t k = console::ReadKey();
  if (k == 0) return static_cast<uint16_t>(console::ReadKey() << 8);  // an extended key, both halves
  return k;
}

bool SerialLine::KeyPressed() { return key_ != 0 || console::KeyPressed(); }

int64_t SerialLine::NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

int64_t SerialLine::MsOfDay() {
  console::TimeOfDay t = console::GetTime();
  return ((t.Hour * 60LL + t.Minute) * 60 + t.Second) * 1000 + t.Hundredths * 10;
}

void SerialLine::Pause(int ms) {
  auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - g_lastTraffic);
  if (since.count() < ms) console::Delay(ms - static_cast<int>(since.count()));
}

}  // namespace transfer
