#include "transfer/kermit/kermit.h"

#include "console/console.h"
#include "transfer/kermit/client.h"
#include "transfer/kermit/send.h"
#include "transfer/serial_line.h"
#include "transfer/state.h"
#include "transfer/work_area.h"

namespace {

uint8_t Port() { return TransferState.SerialPort(); }

std::string MarkedPath(const MarkedFile& m) { return m.Folder + "\\" + m.FileName; }

}  // namespace

bool KermitSendFiles(const std::vector<std::string>& dosPaths) {
  transfer::SerialLine line(Port());
  kermit::Session s(line);
  return kermit::SendBatch(s, dosPaths);
}

bool KermitReceiveFiles() {
  transfer::SerialLine line(Port());
  kermit::Session s(line);
  kermit::Sink files;
  bool ok = kermit::ReceiveBatch(s, files, nullptr);
  TransferState.FilesStored += files.FilesStored;
  return ok;
}

bool KermitGetFiles(const std::string& name) {
  transfer::SerialLine line(Port());
  kermit::Session s(line);
  kermit::Sink files;
  bool ok = kermit::GetFiles(s, name, files);
  TransferState.FilesStored += files.FilesStored;
  return ok;
}

bool KermitRemoteDirectory(std::string& text, bool* cut) {
  transfer::SerialLine line(Port());
  kermit::Session s(line);
  return kermit::RemoteDirectory(s, text, cut);
}

bool KermitFinish() {
  transfer::SerialLine line(Port());
  kermit::Session s(line);
  return kermit::Finish(s);
}

bool KermitSendMarked(const bool (&send)[kMaxMarkedFiles]) {
  std::vector<std::string> paths;
  for (int n = 0; n < MarkedCount && n < kMaxMarkedFiles; ++n)
    if (send[n]) paths.push_back(MarkedPath(MarkedFiles[n]));
  TransferState.LastTransferOk = KermitSendFiles(paths);
  return false;
}

bool KermitSendOne(const std::string& name) { return KermitSendFiles({name}); }

bool KermitReceive() {
  TransferStateRecord& t = TransferState;
  ShowLine("Entrer le nom du fichier : ");
  t.TransferName = console::ReadLine(255);
  t.LastTransferOk = t.TransferName.empty() ? KermitReceiveFiles() : KermitGetFiles(t.TransferName);
  return true;
}
