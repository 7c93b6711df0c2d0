// The commands of the calculator's server that the main screen starts
// (its directory and its end), in a protocol that has them (Kermit's row
// of the protocol table), and the pager that shows the directory. The
// protocol itself is transfer/kermit/kermit.h.
#pragma once
#include <string>

// True when the protocol setting names a protocol with server commands (Kermit).
bool KermitMode();

// Alt D and Alt F of the main screen, in Kermit mode. Both return false
// when the command was abandoned because the serial port could not be
// opened (code 9 shown), true when it ran to its end. The directory is
// shown in the work area page by page; a failure's messages, and those of
// FINISH, stay until a key.
bool RemoteDirectoryCommand();
bool FinishServerCommand();
// Alt K: server mode on the current folder (transfer/kermit/server.h) until
// the client finishes it or Escape; false when the port could not be
// opened (code 9 shown).
bool ServeCommand();
// Alt E: command lines for the calculator's server (a host command each),
// typed in the work area with the line editor (code page 437 characters
// and trigraphs become the calculator's), each reply shown page by page
// in code page 437 (trigraphs for what it lacks); Esc on the line ends.
// False when the port could not be opened (code 9 shown).
bool RemoteCommandCommand();

// Shows text (lines ended by CR LF, LF or CR) in the current window, one
// window of lines at a time with a prompt on its last row; a key turns the
// page, Esc (or Alt X) ends at once. Lines wider than the window go on in
// the next row, and control bytes show as '.', so nothing the peer sent can
// move the cursor or sound the bell.
void ShowTextPages(const std::string& text);
