// Commands to a Kermit server (the calculator's, or any Kermit program's):
// GET (R), the directory (generic D), a host command (C) and FINISH
// (generic F).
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
// A host command (C): the server runs the line (the calculator's bytes)
// and answers with text (the calculator: its stack), kept as the
// directory is. A line longer than one command packet holds is refused
// before anything is sent.
bool RemoteCommand(Session& s, const std::string& line, std::string& text, bool* cut = nullptr);
// Whether a line fits one command packet.
bool FitsOneCommand(const std::string& line);
// Ends the server.
bool Finish(Session& s);

}  // namespace kermit
