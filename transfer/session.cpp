#include "transfer/session.h"

#include "console/console.h"
#include "screen/error_codes.h"
#include "screen/error_panel.h"
#include "serial/serial.h"
#include "transfer/port_failure.h"
#include "transfer/port_failure.h"
#include "transfer/protocols.h"
#include "transfer/work_area.h"

namespace {

// A port or speed setting that names none of the known values leaves the
// previous port or speed (0 before the first transfer: the port does not
// open).
void MapSettings() {
  const TransferSettings s = TransferSettingsOf(AppSettings);
  TransferStateRecord& t = TransferState;
  t.Protocol = &InfoOf(s.Protocol);
  t.Use1KBlocks = s.BlockSize == 1024;
  ShowLine(t.Protocol->Line);
  if (s.Port != 0) t.TransferPort = s.Port;
  if (s.Baud != 0) t.TransferBaud = s.Baud;
}

}  // namespace

bool BeginTransfer() {
  TakeWaitKey();  // a key of an earlier wait stops nothing of this transfer
  TransferState.FilesStored = 0;
  MapSettings();
  uint8_t port = TransferState.SerialPort();
  OpenPort(port, TransferState.TransferBaud, 'N', 2048, 2048);
  if (!PortIsOpen(port)) {
    ShowError(ErrorCode::PortNotOpen);
    ShowPortFailure(port);
    return false;
  }
  return true;
}

void EndTransfer() {
  ClosePort(TransferState.SerialPort());
  console::Beep(1500, 5);
}

bool SendOneFile(const std::string& name) {
  return TransferState.LastTransferOk = TransferState.Protocol->SendOne(name);
}
