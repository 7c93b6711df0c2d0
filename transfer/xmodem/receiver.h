// The file receiver: one file with XMODEM under the caller's name, or with
// YMODEM under the name of the sender's header packet; a header with an
// empty name ends a YMODEM batch. Files go to the current folder.
#pragma once
#include <cstdint>
#include <string>

#include "transfer/xmodem/packet.h"

namespace xmodem {

// What header packet 0 says: the name, and the size when the size text
// begins with a decimal number (leading blanks skipped; whatever follows the
// digits, blank, tab or anything else, is ignored).
struct HeaderInfo {
  std::string Name;
  int32_t Size = 0;
  bool SizeKnown = false;
};
HeaderInfo ParseHeaderPacket(const uint8_t* data, uint16_t length);
// The size text of a header: "300", "300 14524770400 100644 0 1 300".
bool ParseHeaderSize(const std::string& text, int32_t& size);

// name: read for XMODEM, set from the header packet for YMODEM (empty at
// the end of a batch).
bool ReceiveFiles(Session& s, std::string& name, uint8_t startChar, bool ymodem);

}  // namespace xmodem
