// Kermit transfers with the calculator (and with any standard Kermit
// program): the commands of Kermit mode, as the protocol table names
// them. Each one runs between BeginTransfer and EndTransfer
// (transfer/session.h) on TransferState.TransferPort and
// writes its progress into the current window (the work area): the file
// name line, the packet counter, the statistics line and the outcome
// (" -> Transfert complet !", or the failure and its reason, the text of
// an error packet from the peer included). Escape stops a transfer at once
// and tells the peer with an error packet; a key ends every wait. Each
// returns true on success.
#pragma once
#include <string>
#include <vector>

#include "transfer/marked.h"

// Sends the files as one batch: Send-Init, then for each file its name
// (the DOS name, as YMODEM sends it), its attributes (size and date), its
// data and its end; then the end of the batch. dosPaths: DOS paths, or
// names in the current folder.
bool KermitSendFiles(const std::vector<std::string>& dosPaths);
// Waits for the peer to send (the calculator's SEND, or its server after a
// GET typed on it) and stores every file of the batch in the current
// folder under the name received, when that name is safe. A file is kept
// only when it arrived whole; one of the same name stays as it was until
// then. TransferState.FilesStored counts the files kept.
bool KermitReceiveFiles();
// Asks the peer's server for a file (an R packet), then receives as above.
bool KermitGetFiles(const std::string& name);
// The server's directory listing (generic command D): the text of its
// reply, line ends as sent (CR LF from the calculator), at most its first
// 64 KB (kermit::kMaxReplyText): cut, when given, tells whether more came.
// The counter shows the bytes while they arrive; Escape ends it at once.
bool KermitRemoteDirectory(std::string& text, bool* cut = nullptr);
// Has the peer's server run a command line (a host command, C): the text
// of its reply (the calculator's stack), kept as the directory is.
bool KermitRemoteCommand(const std::string& line, std::string& text, bool* cut = nullptr);
// Ends the peer's server (generic command F).
bool KermitFinish();

// PgUp: the marked files as one batch, each under its DOS name (send[n]
// false: left out); the outcome in TransferState.LastTransferOk. False:
// its messages have not waited for a key yet.
bool KermitSendMarked(const bool (&send)[kMaxMarkedFiles]);
// One file, a batch of one.
bool KermitSendOne(const std::string& name);
// PgDn: asks for a name as the XMODEM receive does: a name typed is asked
// of the server (GET), none waits for the calculator to send. True: its
// messages stay until a key.
bool KermitReceive();
