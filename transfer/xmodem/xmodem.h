// The commands of XMODEM and YMODEM modes, as the protocol table names
// them: each runs between BeginTransfer and EndTransfer on the session's
// port, writes into the work area and leaves its outcome in
// TransferState.LastTransferOk.
#pragma once
#include <string>

#include "transfer/marked.h"

namespace xmodem {

// PgUp: the marked files. True when the last message waited for a key already.
bool XmodemSendMarked(const bool (&send)[kMaxMarkedFiles]);
bool YmodemSendMarked(const bool (&send)[kMaxMarkedFiles]);
// One file (the catalogue's entry); the outcome.
bool XmodemSendOne(const std::string& name);
bool YmodemSendOne(const std::string& name);
// PgDn: XMODEM asks for the name to store under (none: nothing is
// received), YMODEM takes a batch. True when the messages are to stay
// until a key.
bool XmodemReceive();
bool YmodemReceive();

}  // namespace xmodem
