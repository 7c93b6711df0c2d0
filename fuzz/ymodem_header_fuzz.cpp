// The YMODEM header packet parser and the received-name check: no crash, and
// a name judged safe never leaves the current folder.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "transfer/names.h"
#include "transfer/xmodem/receiver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t packet[1024] = {};
  size_t n = size < sizeof packet ? size : sizeof packet;
  for (size_t i = 0; i < n; ++i) packet[i] = data[i];
  uint16_t length = size > 128 ? 1024 : 128;
  xmodem::HeaderInfo h = xmodem::ParseHeaderPacket(packet, length);
  if (h.SizeKnown && h.Size < 0) abort();
  if (IsSafeReceivedName(h.Name)) {
    if (h.Name.find('/') != std::string::npos || h.Name.find('\\') != std::string::npos ||
        h.Name.find(':') != std::string::npos || h.Name == "." || h.Name == "..")
      abort();
  }
  (void)PrintableName(h.Name);
  int32_t size32 = 0;
  (void)xmodem::ParseHeaderSize(std::string(reinterpret_cast<const char*>(data), size), size32);
  return 0;
}
