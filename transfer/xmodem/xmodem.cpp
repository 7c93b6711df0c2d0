/*
 * Runs the transfer commands: a serial line and a session live for one call, the batch or receive
 * code works on them, and the result is copied into the shared TransferState. The sends of both
 * protocols share two helpers, told apart by a flag.
 */
#include "transfer/xmodem/xmodem.h"

#include "console/console.h"
#include "transfer/serial_line.h"
#include "transfer/state.h"
#include "transfer/work_area.h"
#include "transfer/xmodem/batch.h"
#include "transfer/xmodem/receiver.h"

namespace xmodem {
namespace {

bool SendMarked(const bool (&send)[kMaxMarkedFiles], bool ymodem) {
  transfer::SerialLine line(TransferState.SerialPort());
  Session s(line, transfer::ScreenReport());
  // Four arguments select the batch overload, so this does not recurse.
  BatchResult r = SendMarked(s, send, ymodem, TransferState.Use1KBlocks);
  TransferState.TransferName = r.LastName;
  TransferState.LastTransferOk = r.Ok;
  // Not the outcome: a failed send can return true here, and success is read from LastTransferOk.
  return r.Waited;
}

bool SendOneFile(const std::string& name, bool ymodem) {
  transfer::SerialLine line(TransferState.SerialPort());
  Session s(line, transfer::ScreenReport());
  BatchResult r = SendOne(s, name, ymodem, TransferState.Use1KBlocks);
  TransferState.TransferName = r.LastName;
  return TransferState.LastTransferOk = r.Ok;
}

}  // namespace

bool XmodemSendMarked(const bool (&send)[kMaxMarkedFiles]) { return SendMarked(send, false); }
bool YmodemSendMarked(const bool (&send)[kMaxMarkedFiles]) { return SendMarked(send, true); }
bool XmodemSendOne(const std::string& name) { return SendOneFile(name, false); }
bool YmodemSendOne(const std::string& name) { return SendOneFile(name, true); }

bool XmodemReceive() {
  TransferStateRecord& t = TransferState;
  ShowLine("Entrer le nom du fichier : ");
  t.TransferName = console::ReadLine(255);
  // An empty name line received nothing: there is nothing to read.
  if (t.TransferName.empty()) return false;
  transfer::SerialLine line(t.SerialPort());
  Session s(line, transfer::ScreenReport());
  // NAK as start character asks an XMODEM sender for checksum packets; 'C' would ask for CRC.
  t.LastTransferOk = ReceiveFiles(s, t.TransferName, kNak, false);
  t.FilesStored += s.FilesStored;
  // True even after a failed transfer, so its messages stay; only an empty name gives false, with
  // LastTransferOk left unchanged.
  return true;
}

bool YmodemReceive() {
  transfer::SerialLine line(TransferState.SerialPort());
  Session s(line, transfer::ScreenReport());
  BatchResult r = ReceiveBatch(s);
  TransferState.TransferName = r.LastName;
  TransferState.LastTransferOk = r.Ok;
  // Added whatever r.Ok says, so files stored before a batch failed still count.
  TransferState.FilesStored += s.FilesStored;
  return true;
}

}  // namespace xmodem
