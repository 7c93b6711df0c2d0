#include "transfer/session.h"

#include "console/console.h"
#include "screen/error_panel.h"
#include "screen/settings.h"
#include "serial/serial.h"
#include "transfer/crc.h"
#include "transfer/packet.h"
#include "transfer/sender.h"

uint16_t TransferPort = 0;
int32_t TransferBaud = 0;
uint8_t StartChar = kNak;
bool UseYmodem = false;
std::string TransferName;
uint8_t TransferBuffer[1025];
bool LastTransferOk = false;

void ResetTransferState() {
  TransferPort = 0;
  TransferBaud = 0;
  StartChar = kNak;
  UseYmodem = false;
  TransferName.clear();
  LastTransferOk = false;
}

namespace {

// The stored forms are compared exactly; a value that matches nothing
// leaves the previous port or speed.
void MapSettings() {
  if (AppSettings.Protocol == "X~mod") {
    StartChar = kNak;
    UseYmodem = false;
    ShowLine("Protocol = XMODEM");
  } else {
    StartChar = kModeCrc;
    UseYmodem = true;
    ShowLine("Protocol = YMODEM");
  }
  if (AppSettings.Port == "COM1~") TransferPort = 1;
  if (AppSettings.Port == "COM2~") TransferPort = 2;
  static const struct {
    const char* Text;
    int32_t Baud;
  } kSpeeds[] = {{"9600~", 9600}, {"4800~", 4800}, {"2400~", 2400}, {"1200~", 1200}};
  for (const auto& s : kSpeeds)
    if (AppSettings.Speed == s.Text) TransferBaud = s.Baud;
}

}  // namespace

bool BeginTransfer() {
  MapSettings();
  OpenPort(static_cast<uint8_t>(TransferPort), static_cast<int16_t>(TransferBaud), 'N', 2048, 2048);
  if (!PortIsOpen(static_cast<uint8_t>(TransferPort))) {
    ShowError(9);
    return false;
  }
  InitCrcTable();
  return true;
}

void EndTransfer() {
  ClosePort(static_cast<uint8_t>(TransferPort));
  console::Beep(1500, 5);
}

bool SendOneFile(const std::string& name) {
  auto port = static_cast<uint8_t>(TransferPort);
  TransferName = name;
  LastTransferOk = SendFile(port, TransferName, TransferBuffer, AppSettings.Use1KBlocks != 0, UseYmodem);
  if (LastTransferOk && UseYmodem) {
    TransferName.clear();
    LastTransferOk = SendFile(port, TransferName, TransferBuffer, AppSettings.Use1KBlocks != 0, true);
  }
  return LastTransferOk;
}
