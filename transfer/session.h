// The transfer state shared by the transfer commands of the main screen and
// the catalogue's send command, and their common opening and closing.
#pragma once
#include <cstdint>
#include <string>

#include "screen/settings.h"
#include "transfer/xmodem/packet.h"

// Mapped afresh from AppSettings at every BeginTransfer.
struct TransferStateRecord {
  uint16_t TransferPort = 0;  // 1 or 2; 0 until a setting maps to a port
  int32_t TransferBaud = 0;   // 1200 ... 9600; 0 until a setting maps to a speed
  TransferProtocol Protocol = TransferProtocol::Xmodem;
  uint8_t StartChar = kNak;  // the receiver's start character: NAK for XMODEM, 'C' for YMODEM
  bool UseYmodem = false;    // YMODEM: a batch of files with header packets
  bool Use1KBlocks = false;  // 1024-byte packets wanted
  std::string TransferName;  // at most 255
  uint8_t TransferBuffer[1025] = {};
  bool LastTransferOk = false;
  int FilesStored = 0;  // files a receive kept in the current folder since BeginTransfer

  uint8_t SerialPort() const { return static_cast<uint8_t>(TransferPort); }
};

extern TransferStateRecord TransferState;

// Back to the start values (tests).
void ResetTransferState();

// Shows the protocol line, maps the settings, opens the port (error 9 when
// it does not open: the result is then false and nothing is to be closed)
// and builds the CRC table.
bool BeginTransfer();
// Closes the port and sounds the end beep.
void EndTransfer();

// Sends one file (a name in the current folder, or a DOS path) with the
// transfer settings between BeginTransfer and EndTransfer; with YMODEM a
// successful send is followed by the end of the batch, with Kermit it is a
// batch of one. The result is
// LastTransferOk.
bool SendOneFile(const std::string& name);
