// The Kermit receiver: a batch from the Send-Init to the end of the batch,
// into files of the current folder or into text (a server's reply).
#pragma once
#include <string>

#include "transfer/kermit/session.h"

namespace kermit {

// Where what arrives goes: files of the current folder (F packets), or
// one text (X packets: the reply of a server command).
struct Sink {
  bool ToText = false;
  std::string Text;
  int FilesFailed = 0;
};

// Receives one batch. init: the peer's Send-Init when it was already read
// (the reply to a command), else nullptr: the receiver waits for it until
// a key. True when the batch ended and every file arrived whole.
bool ReceiveBatch(Session& s, Sink& sink, const Packet* init);

}  // namespace kermit
