#include "transfer/session.h"

#include "console/console.h"
#include "screen/error_codes.h"
#include "screen/error_panel.h"
#include "serial/serial.h"
#include "transfer/port_failure.h"
#include "transfer/xmodem/crc.h"
#include "transfer/xmodem/packet.h"
#include "transfer/kermit/kermit.h"
#include "transfer/xmodem/sender.h"

TransferStateRecord TransferState;

void ResetTransferState() { TransferState = TransferStateRecord{}; }

namespace {

// A port or speed setting that names none of the known values leaves the
// previous port or speed (0 before the first transfer: the port does not
// open).
void MapSettings() {
  const TransferSettings s = TransferSettingsOf(AppSettings);
  TransferStateRecord& t = TransferState;
  t.Protocol = s.Protocol;
  t.UseYmodem = s.Protocol == TransferProtocol::Ymodem;
  t.StartChar = t.UseYmodem ? kModeCrc : kNak;
  t.Use1KBlocks = s.BlockSize == 1024;
  ShowLine(InfoOf(s.Protocol).Line);
  if (s.Port != 0) t.TransferPort = s.Port;
  if (s.Baud != 0) t.TransferBaud = s.Baud;
}

}  // namespace

bool BeginTransfer() {
  WatchForEscape();
  TransferState.FilesStored = 0;
  MapSettings();
  uint8_t port = TransferState.SerialPort();
  OpenPort(port, TransferState.TransferBaud, 'N', 2048, 2048);
  if (!PortIsOpen(port)) {
    ShowError(ErrorCode::PortNotOpen);
    ShowPortFailure(port);
    return false;
  }
  InitCrcTable();
  return true;
}

void EndTransfer() {
  ClosePort(TransferState.SerialPort());
  console::Beep(1500, 5);
}

bool SendOneFile(const std::string& name) {
  TransferStateRecord& t = TransferState;
  if (t.Protocol == TransferProtocol::Kermit) return t.LastTransferOk = KermitSendFiles({name});
  t.TransferName = name;
  t.LastTransferOk = SendFile(t.SerialPort(), t.TransferName, t.TransferBuffer, t.Use1KBlocks, t.UseYmodem);
  if (t.LastTransferOk && t.UseYmodem) {
    t.TransferName.clear();
    t.LastTransferOk = SendFile(t.SerialPort(), t.TransferName, t.TransferBuffer, t.Use1KBlocks, true, false);
  }
  return t.LastTransferOk;
}
