#include "transfer/commands.h"

#include "dos/dos.h"
#include "console/console.h"
#include "base/cp437.h"
#include "screen/error_panel.h"
#include "screen/settings.h"
#include "screen/window.h"
#include "transfer/packet.h"
#include "transfer/receiver.h"
#include "transfer/sender.h"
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
  auto port = static_cast<uint8_t>(TransferPort);
  do {
    ShowLine("PRET pour un fichier");
    TransferName.clear();
    LastTransferOk = ReceiveFiles(port, TransferName, TransferBuffer, StartChar, true);
  } while (!console::KeyPressed() && !TransferName.empty());
}

void ReceiveOneXmodemFile() {
  ShowLine("Entrer le nom du fichier : ");
  TransferName.clear();
  TransferName = console::ReadLine(255);
  if (!TransferName.empty())
    LastTransferOk =
        ReceiveFiles(static_cast<uint8_t>(TransferPort), TransferName, TransferBuffer, StartChar, false);
}

}  // namespace

bool ReceiveCommand() {
  ClearWorkArea();
  if (!BeginTransfer()) return false;
  if (UseYmodem)
    ReceiveBatch();
  else
    ReceiveOneXmodemFile();
  EndTransfer();
  return true;
}

bool SendMarkedFiles() {
  ClearWorkArea();
  if (!BeginTransfer()) return false;
  auto port = static_cast<uint8_t>(TransferPort);
  bool use1k = AppSettings.Use1KBlocks != 0;
  for (int n = 0; n < MarkedCount && n < kMaxMarkedFiles; ++n) {
    const MarkedFile& m = MarkedFiles[n];
    console::SetAttr(0x6E);
    console::WriteLn();
    console::WriteLn(base::Cp(" Fichier ") + m.FileName);
    console::SetAttr(0x2E);
    console::ClrEol();
    if (EnterMarkedFolder(m.Folder) != dos::Ok) ShowError(10);
    TransferName = m.FileName;
    LastTransferOk = SendFile(port, TransferName, TransferBuffer, use1k, UseYmodem);
    if (LastTransferOk && !UseYmodem) {
      console::WriteLn();
      console::Write(base::Cp(" Une touche pour continuer ..."));
      WaitKey();
    }
  }
  if (UseYmodem && LastTransferOk) {
    TransferName.clear();
    LastTransferOk = SendFile(port, TransferName, TransferBuffer, use1k, true);
  }
  EndTransfer();
  return true;
}
