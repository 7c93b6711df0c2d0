// The batch receiver: one file with XMODEM under the caller's name, or with
// YMODEM under the name of the sender's header packet; a header with an
// empty name ends a YMODEM batch. Files go to the current folder.
#pragma once
#include <cstdint>
#include <string>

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

// A received name is a file name of the current folder and nothing else:
// no drive, folder separator, "." or "..", control characters, and not
// empty as DOS reads it.
bool IsSafeReceivedName(const std::string& name);
// A received name may be written in the current folder: nothing of that
// name there, or a regular file (never a link, a folder, a FIFO or a
// device), and not one of the program's own files when the current folder
// is the start folder (any case, aliases included).
bool MayReceiveInto(const std::string& name);
bool IsProgramFile(const std::string& name);
// The name as it can be shown: control characters as "?".
std::string PrintableName(const std::string& name);

// name: read for XMODEM, set from the header packet for YMODEM (empty at
// the end of a batch). buffer: 1025 bytes.
bool ReceiveFiles(uint8_t port, std::string& name, uint8_t* buffer, uint8_t startChar, bool ymodem);
