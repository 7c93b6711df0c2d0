#include "transfer/kermit/kermit.h"

#include "transfer/kermit/client.h"
#include "transfer/kermit/link.h"
#include "transfer/kermit/send.h"
#include "transfer/session.h"

namespace {

uint8_t Port() { return TransferState.SerialPort(); }

}  // namespace

bool KermitSendFiles(const std::vector<std::string>& dosPaths) {
  kermit::SerialLink line(Port());
  kermit::Session s(line);
  return kermit::SendBatch(s, dosPaths);
}

bool KermitReceiveFiles() {
  kermit::SerialLink line(Port());
  kermit::Session s(line);
  kermit::Sink files;
  bool ok = kermit::ReceiveBatch(s, files, nullptr);
  TransferState.FilesStored += files.FilesStored;
  return ok;
}

bool KermitGetFiles(const std::string& name) {
  kermit::SerialLink line(Port());
  kermit::Session s(line);
  kermit::Sink files;
  bool ok = kermit::GetFiles(s, name, files);
  TransferState.FilesStored += files.FilesStored;
  return ok;
}

bool KermitRemoteDirectory(std::string& text, bool* cut) {
  kermit::SerialLink line(Port());
  kermit::Session s(line);
  return kermit::RemoteDirectory(s, text, cut);
}

bool KermitFinish() {
  kermit::SerialLink line(Port());
  kermit::Session s(line);
  return kermit::Finish(s);
}
