// The Kermit receiver: a batch from the Send-Init to the end of the batch,
// into files of the current folder or into text (a server's reply).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "transfer/kermit/session.h"

namespace kermit {

// The most of a server's reply kept as text: a calculator's directory is
// far shorter; what comes beyond is acknowledged and dropped, so that a
// peer that never ends its reply cannot fill the memory.
constexpr size_t kMaxReplyText = 64 * 1024;

// Where what arrives goes: files of the current folder (F packets), or
// one text (X packets: the reply of a server command). A file is written
// beside its name and takes its place only when it arrived whole
// (dos::BeginReceive): a failed or incomplete file is not kept, and a file
// of that name stays as it was.
struct Sink {
  bool ToText = false;
  std::string Text;      // at most kMaxReplyText bytes
  bool TextCut = false;  // more came than was kept
  int FilesFailed = 0;
  int FilesStored = 0;  // files kept in the current folder
  // The files that ended (whole or not), as named and as long as written.
  struct Arrived {
    std::string Name;
    int64_t Size = 0;
  };
  std::vector<Arrived> Files;
};

// Receives one batch. init: the peer's Send-Init when it was already read
// (the reply to a command), else nullptr: the receiver waits for it until
// a key. True when the batch ended and every file arrived whole.
bool ReceiveBatch(Session& s, Sink& sink, const Packet* init);

}  // namespace kermit
