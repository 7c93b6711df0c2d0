#include "transfer/commands.h"

#include <algorithm>

#include "dos/dos.h"
#include "console/console.h"
#include "base/cp437.h"
#include "screen/error_panel.h"
#include "screen/window.h"
#include "transfer/object_check.h"
#include "transfer/xmodem/packet.h"
#include "transfer/xmodem/receiver.h"
#include "transfer/xmodem/sender.h"
#include "transfer/kermit/commands.h"
#include "transfer/session.h"

MarkedFile MarkedFiles[kMaxMarkedFiles];
uint8_t MarkedCount = 0;

namespace {

void ClearWorkArea() {
  SelectWindow(kWorkSlot, 0);
  console::ClrScr();
}

// A marked folder of drive letter and colon stands for that drive's root.
int EnterMarkedFolder(const std::string& folder) {
  if (folder.size() == 2 && folder[1] == ':') return dos::ChangeFolder(folder + "\\");
  return dos::ChangeFolder(folder);
}

void ReceiveBatch() {
  TransferStateRecord& t = TransferState;
  do {
    ShowLine("PRET pour un fichier");
    t.TransferName.clear();
    t.LastTransferOk = ReceiveFiles(t.SerialPort(), t.TransferName, t.TransferBuffer, t.StartChar, true);
  } while (!StoppedByEscape() && !console::KeyPressed() && !t.TransferName.empty());
}

void ReceiveOneXmodemFile() {
  TransferStateRecord& t = TransferState;
  ShowLine("Entrer le nom du fichier : ");
  t.TransferName.clear();
  t.TransferName = console::ReadLine(255);
  if (!t.TransferName.empty())
    t.LastTransferOk = ReceiveFiles(t.SerialPort(), t.TransferName, t.TransferBuffer, t.StartChar, false);
}

}  // namespace

// The key that ends the wait is taken, so it does not act as a command too.
void KeepMessagesUntilAKey() {
  console::WriteLn();
  console::Write(base::Cp(" Une touche pour continuer ..."));
  FlushKeyboard();
  if (console::ReadKey() == 0) console::ReadKey();  // both halves of an extended key
}

bool ReceiveCommand() {
  ClearWorkArea();
  if (!BeginTransfer()) return false;
  if (TransferState.Protocol == TransferProtocol::Kermit)
    ReceiveByKermit();
  else if (TransferState.UseYmodem)
    ReceiveBatch();
  else
    ReceiveOneXmodemFile();
  EndTransfer();
  // An empty XMODEM name line received nothing: there is nothing to read.
  // With Kermit an empty line waited for the calculator to send.
  if (TransferState.Protocol != TransferProtocol::Xmodem || !TransferState.TransferName.empty())
    KeepMessagesUntilAKey();
  return true;
}

bool SendMarkedFiles() {
  ClearWorkArea();
  bool send[kMaxMarkedFiles];
  CheckMarkedFiles(send);
  if (std::find(send, send + MarkedCount, true) == send + MarkedCount) return true;  // all left out
  if (!BeginTransfer()) return false;
  if (TransferState.Protocol == TransferProtocol::Kermit) {
    SendMarkedFilesByKermit(send);
    EndTransfer();
    KeepMessagesUntilAKey();
    return true;
  }
  TransferStateRecord& t = TransferState;
  bool waited = false;   // the last file's outcome was read already
  bool inBatch = false;  // a YMODEM file went through: the receiver's next start character may be here
  for (int n = 0; n < MarkedCount && n < kMaxMarkedFiles && !StoppedByEscape(); ++n) {
    if (!send[n]) continue;  // damaged, and the user left it out
    const MarkedFile& m = MarkedFiles[n];
    console::SetAttr(0x6E);
    console::WriteLn();
    console::WriteLn(base::Cp(" Fichier ") + m.FileName);
    console::SetAttr(0x2E);
    console::ClrEol();
    if (EnterMarkedFolder(m.Folder) != dos::Ok) ShowError(ErrorCode::NoSuchFolder);
    t.TransferName = m.FileName;
    t.LastTransferOk = SendFile(t.SerialPort(), t.TransferName, t.TransferBuffer, t.Use1KBlocks, t.UseYmodem, !inBatch);
    inBatch = t.UseYmodem && t.LastTransferOk;
    waited = t.LastTransferOk && !t.UseYmodem;
    if (waited) {
      console::WriteLn();
      console::Write(base::Cp(" Une touche pour continuer ..."));
      WaitKey();
    }
  }
  if (t.UseYmodem && t.LastTransferOk) {
    t.TransferName.clear();
    t.LastTransferOk = SendFile(t.SerialPort(), t.TransferName, t.TransferBuffer, t.Use1KBlocks, true, false);
  }
  EndTransfer();
  if (!waited) KeepMessagesUntilAKey();
  return true;
}
