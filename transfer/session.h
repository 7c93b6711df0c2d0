// The transfer state shared by the transfer commands of the main screen and
// the catalogue's send command, and their common opening and closing.
#pragma once
#include <cstdint>
#include <string>

extern uint16_t TransferPort;    // 1 or 2; 0 until a setting maps to a port
extern int32_t TransferBaud;     // 1200 ... 9600; 0 until a setting maps to a speed
extern uint8_t StartChar;        // NAK for XMODEM, 'C' for YMODEM
extern bool UseYmodem;
extern std::string TransferName;  // at most 255
extern uint8_t TransferBuffer[1025];
extern bool LastTransferOk;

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
// successful send is followed by the end of the batch. The result is
// LastTransferOk.
bool SendOneFile(const std::string& name);
