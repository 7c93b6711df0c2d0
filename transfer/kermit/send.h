// The Kermit sender: one batch of files, from the Send-Init to the end of
// the batch.
#pragma once
#include <string>
#include <vector>

#include "transfer/kermit/session.h"

namespace kermit {

// Sends the files (DOS paths, or names in the current folder) as one
// batch. A file that cannot be read is left out and makes the result
// false; a failure of the conversation ends the batch. asReply: the answer
// of a server to a GET, which goes at once (a command waits for the line
// to settle first).
bool SendBatch(Session& s, const std::vector<std::string>& dosPaths, bool asReply = false);
// A server's text reply (a listing): Send-Init, X, the text, its end and
// the end of the batch.
bool SendText(Session& s, const std::string& text);

}  // namespace kermit
