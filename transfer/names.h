// The names every protocol shares: what a received name may be, where it
// may be written, how it is shown, and the name a sent file announces.
#pragma once
#include <string>

// A received name is a file name of the current folder and nothing else:
// no drive, folder separator, "." or "..", control characters, and not
// empty as DOS reads it.
bool IsSafeReceivedName(const std::string& name);
// A received name may be written in the current folder: nothing of that
// name there, or a regular file (never a link, a folder, a FIFO or a
// device), and not one of the program's own files when the current folder
// is the start folder (any case, aliases included).
bool MayReceiveInto(const std::string& name);
bool IsProgramFile(const std::string& name);
// The name as it can be shown: control characters as "?".
std::string PrintableName(const std::string& name);

// The name a sent file announces (a YMODEM header, a Kermit F packet) for
// a file name: a name without extension as DOS reads it ("README.   "
// gives README), without any folder; characters from the first 0 on are
// not part of it.
std::string HeaderName(const std::string& name);
