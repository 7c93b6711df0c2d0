// The Kermit sender: one batch of files, from the Send-Init to the end of
// the batch.
#pragma once
#include <string>
#include <vector>

#include "transfer/kermit/session.h"

namespace kermit {

// Sends the files (DOS paths, or names in the current folder) as one
// batch. A file that cannot be read is left out and makes the result
// false; a failure of the conversation ends the batch.
bool SendBatch(Session& s, const std::vector<std::string>& dosPaths);

}  // namespace kermit
