// The transfer state shared by the transfer commands of the main screen,
// the catalogue's send command and the protocols' commands.
#pragma once
#include <cstdint>
#include <string>

struct ProtocolInfo;

// Mapped afresh from AppSettings at every BeginTransfer.
struct TransferStateRecord {
  uint16_t TransferPort = 0;               // 1 or 2; 0 until a setting maps to a port
  int32_t TransferBaud = 0;                // 1200 ... 9600; 0 until a setting maps to a speed
  const ProtocolInfo* Protocol = nullptr;  // the row of the protocol in use (transfer/protocols.h)
  bool Use1KBlocks = false;                // 1024-byte packets wanted
  std::string TransferName;                // at most 255
  bool LastTransferOk = false;
  int FilesStored = 0;  // files a receive kept in the current folder since BeginTransfer

  uint8_t SerialPort() const { return static_cast<uint8_t>(TransferPort); }
};

extern TransferStateRecord TransferState;

// Back to the start values (tests).
void ResetTransferState();
