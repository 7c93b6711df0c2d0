#include "transfer/kermit/link.h"

#include <chrono>

#include "console/console.h"
#include "serial/serial.h"

namespace kermit {
namespace {

// When the line last carried a byte, ours or the peer's, over every session
// of the run. The pause before a new command only needs what is left of it
// since then: a command long after the last exchange goes at once.
std::chrono::steady_clock::time_point LastTraffic;

void Traffic() { LastTraffic = std::chrono::steady_clock::now(); }

}  // namespace

Link::Wait SerialLink::Read(uint8_t& byte, int ms) {
  switch (ReceiveByteWithin(Port, ms, byte)) {
    case LineWait::Byte: Traffic(); return Wait::Byte;
    case LineWait::Key: return Wait::Key;
    case LineWait::Timeout: break;
  }
  return Wait::Timeout;
}

void SerialLink::Write(const std::string& bytes) {
  SendBlock(Port, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  Traffic();
}

void SerialLink::DropInput() { FlushReceive(Port); }

void SerialLink::Pause(int ms) {
  auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - LastTraffic);
  if (since.count() < ms) console::Delay(ms - static_cast<int>(since.count()));
}

uint8_t SerialLink::TakeKey() {
  uint8_t k = console::ReadKey();
  if (k == 0) console::ReadKey();  // the second half of an extended key
  return k;
}

}  // namespace kermit
