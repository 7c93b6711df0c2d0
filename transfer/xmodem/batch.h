// XMODEM and YMODEM commands on a session: the marked files (one YMODEM
// batch, or XMODEM files one after the other), one file, and a YMODEM
// batch received. Each YMODEM batch ends here, with its empty header.
#pragma once
#include <string>

#include "transfer/marked.h"
#include "transfer/xmodem/packet.h"

namespace xmodem {

// What a batch did: the outcome of its last operation, the name of its
// last file (empty after the end of a batch), and whether its last
// message waited for a key already.
struct BatchResult {
  bool Ok = false;
  std::string LastName;
  bool Waited = false;
};

// The marked files (send[n] false: left out), each under its file line,
// from its own folder. With YMODEM they are one batch, ended once the last
// file went through; with XMODEM each success waits for a key. Escape
// stops the rest.
BatchResult SendMarked(Session& s, const bool (&send)[kMaxMarkedFiles], bool ymodem, bool use1k);
// One file (a name in the current folder, or a DOS path); with YMODEM a
// batch of one.
BatchResult SendOne(Session& s, const std::string& name, bool ymodem, bool use1k);
// YMODEM files into the current folder until the sender ends the batch, a
// file fails, Escape or a key.
BatchResult ReceiveBatch(Session& s);

}  // namespace xmodem
