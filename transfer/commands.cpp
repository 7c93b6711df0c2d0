/*
 * Runs a receive or a send on the configured protocol between BeginTransfer and EndTransfer,
 * clearing the work area before it and holding the messages after it.
 */
#include "transfer/commands.h"

#include <algorithm>

#include "transfer/object_check.h"
#include "transfer/protocols.h"
#include "transfer/session.h"

bool ReceiveCommand() {
  ClearWorkArea();
  if (!BeginTransfer()) return false;
  bool keep = TransferState.Protocol->Receive();
  EndTransfer();
  if (keep) KeepMessagesUntilAKey();
  return true;
}

bool SendMarkedFiles() {
  ClearWorkArea();
  bool send[kMaxMarkedFiles];
  CheckMarkedFiles(send);
  if (std::find(send, send + MarkedCount, true) == send + MarkedCount) return true;  // all left out
  if (!BeginTransfer()) return false;
  bool waited = TransferState.Protocol->SendMarked(send);
  EndTransfer();
  // A protocol that has already waited for a key is not made to wait again.
  if (!waited) KeepMessagesUntilAKey();
  return true;
}
