/*
 * Runs each Kermit command on the transfer port, with a serial line and a session that live only
 * for that call, so agreed parameters and packet numbers never pass from one command to the next.
 * The protocol itself is in the send, receive and client functions called here. What outlasts a
 * call is in TransferState: the count of stored files and, for the menu commands, the last outcome
 * and the name typed.
 */
#include "transfer/kermit/kermit.h"

#include "console/console.h"
#include "dos/dos.h"
#include "transfer/kermit/client.h"
#include "transfer/kermit/send.h"
#include "transfer/serial_line.h"
#include "transfer/state.h"
#include "transfer/work_area.h"

namespace {

uint8_t Port() { return TransferState.SerialPort(); }

std::string MarkedPath(const MarkedFile& m) { return m.Folder + "\\" + m.FileName; }

// A receive on the transfer port into files of its own, whose stored files
// the main screen counts.
template <typename Receive>
bool ReceiveOnPort(Receive receive) {
  // The session is built on the line, so the line is declared first and destroyed last.
  transfer::SerialLine line(Port());
  kermit::Session s(line);
  kermit::Sink files;
  bool ok = receive(s, files);
  // Added even when the batch failed: if two files were kept and the third broke off, the result
  // is false but the count still grows by 2.
  TransferState.FilesStored += files.FilesStored;
  return ok;
}

}  // namespace

bool KermitSendFiles(const std::vector<std::string>& dosPaths) {
  transfer::SerialLine line(Port());
  kermit::Session s(line);
  return kermit::SendBatch(s, dosPaths);
}

bool KermitReceiveFiles() {
  // With nullptr the receiver itself waits for the peer's Send-Init.
  return ReceiveOnPort([](kermit::Session& s, kermit::Sink& files) { return kermit::ReceiveBatch(s, files, nullptr); });
}

bool KermitGetFiles(const std::string& name) {
  return ReceiveOnPort([&name](kermit::Session& s, kermit::Sink& files) { return kermit::GetFiles(s, name, files); });
}

bool KermitRemoteDirectory(std::string& text, bool* cut) {
  transfer::SerialLine line(Port());
  kermit::Session s(line);
  return kermit::RemoteDirectory(s, text, cut);
}

bool KermitRemoteCommand(const std::string& line, std::string& text, bool* cut) {
  transfer::SerialLine link(Port());
  kermit::Session s(link);
  return kermit::RemoteCommand(s, line, text, cut);
}

bool KermitFinish() {
  transfer::SerialLine line(Port());
  kermit::Session s(line);
  return kermit::Finish(s);
}

// send[n] goes with MarkedFiles[n]. If nothing is chosen, an empty batch still runs: Send-Init,
// then the end of the batch.
bool KermitSendMarked(const bool (&send)[kMaxMarkedFiles]) {
  std::vector<std::string> paths;
  for (int n = 0; n < MarkedCount && n < kMaxMarkedFiles; ++n)
    if (send[n]) paths.push_back(MarkedPath(MarkedFiles[n]));
  TransferState.LastTransferOk = KermitSendFiles(paths);
  return false;
}

bool KermitSendOne(const std::string& name) { return KermitSendFiles({name}); }

namespace {

// A calculator with flag -35 clear sends a variable as its source text,
// "%%HP:" first: not what a user who asked for the object wants.
bool BeginsAsText(const std::string& name) {
  dos::File f;
  if (dos::Open(f, name, dos::Mode::Read) != dos::Ok) return false;
  char head[5] = {};
  uint32_t got = 0;
  // A file shorter than five bytes gives a smaller got and counts as not text; head has no final
  // zero, hence the explicit length.
  bool text = dos::Read(f, head, sizeof head, got) == dos::Ok && got == sizeof head &&
              std::string_view(head, sizeof head) == "%%HP:";
  dos::Close(f);
  return text;
}

}  // namespace

bool KermitReceive() {
  TransferStateRecord& t = TransferState;
  ShowLine("Entrer le nom du fichier : ");
  t.TransferName = console::ReadLine(255);
  t.LastTransferOk = t.TransferName.empty() ? KermitReceiveFiles() : KermitGetFiles(t.TransferName);
  // Only a GET gives a name to look up here; when the peer chose the names, no check is made.
  if (t.LastTransferOk && !t.TransferName.empty() && BeginsAsText(t.TransferName)) {
    ShowLine("-> La HP48 a envoyé du texte (%%HP:) ;");
    ShowLine("   -35 SF (sur la HP48 ou par Alt E) : l'objet.");
  }
  return true;
}
