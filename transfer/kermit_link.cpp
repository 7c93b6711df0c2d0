/*
 * Carries Kermit's link over the serial port and the console, handing each operation to their
 * calls. Read translates the serial wait's three outcomes into the link's own; TakeKey drops an
 * extended key's second code and returns its leading 0.
 */
#include "transfer/kermit_link.h"

#include "console/console.h"
#include "serial/serial.h"

namespace kermit {

Link::Wait SerialLink::Read(uint8_t& byte, int ms) {
  switch (ReceiveByteWithin(Port, ms, byte)) {
    case LineWait::Byte: return Wait::Byte;
    case LineWait::Key: return Wait::Key;
    case LineWait::Timeout: break;
  }
  return Wait::Timeout;
}

void SerialLink::Write(const std::string& bytes) {
  SendBlock(Port, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void SerialLink::DropInput() { FlushReceive(Port); }

void SerialLink::Pause(int ms) { console::Delay(ms); }

uint8_t SerialLink::TakeKey() {
  uint8_t k = console::ReadKey();
  if (k == 0) console::ReadKey();  // the second half of an extended key
  return k;
}

}  // namespace kermit
