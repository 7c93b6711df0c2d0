// The program as a Kermit server on the current folder: it answers what a
// client asks (the calculator's SEND, ARCHIVE, KGET and RESTORE, or a PC
// Kermit program's send, get, remote directory and finish), one exchange
// after another, until the client ends the server or the user presses
// Escape.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "transfer/kermit/session.h"

namespace kermit {

// One exchange, for its line in the work area.
struct Served {
  char Type = 0;     // the client's packet: S, R, G, I, or another one refused
  char Generic = 0;  // G: the command letter
  std::string Name;  // the file received or sent, as the client named it
  int64_t Size = -1;
  bool Ok = false;
  int Stored = 0;  // files kept in the current folder
};

enum class ServerEnd { Finished, Stopped };

// Serves until a finish or logout (G F, G L) or Escape (the client is then
// told with an error packet). An S stores the files by the received-name
// rules; an R sends the regular file of that name in the current folder
// (any case), anything else there gets an error packet; G D sends a
// listing of the current folder; every other command an error packet.
// report is called after each exchange, with the work area as the
// transfer left it.
ServerEnd Serve(Session& s, const std::function<void(const Served&)>& report);

// The listing G D sends: one line per entry of the current folder, CR LF.
std::string FolderListing();

}  // namespace kermit
