// Commands to a Kermit server (the calculator's, or any Kermit program's):
// GET (R), the directory (generic D) and FINISH (generic F).
#pragma once
#include <string>

#include "transfer/kermit/receive.h"

namespace kermit {

// Asks for the file name and receives what the server sends.
bool GetFiles(Session& s, const std::string& name, Sink& files);
// The server's directory listing as text.
// At most kMaxReplyText bytes of it are kept; cut (when given) tells
// whether more came.
bool RemoteDirectory(Session& s, std::string& text, bool* cut = nullptr);
// Ends the server.
bool Finish(Session& s);

}  // namespace kermit
