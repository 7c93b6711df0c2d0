// The commands of Kermit mode that the main screen and the catalogue start:
// the marked files as one batch, a receive or a GET, and the two commands
// of the calculator's server (its directory and its end). The protocol
// itself is transfer/kermit.h.
#pragma once
#include <string>

#include "transfer/commands.h"

// True when the protocol setting is Kermit.
bool KermitMode();

// PgUp and PgDn in Kermit mode, between BeginTransfer and EndTransfer.
// The marked files go as one batch, each under its DOS name. The receive
// asks for a name as the XMODEM receive does: a name typed is asked of the
// server (GET), none waits for the calculator to send.
// send[n] is false for a marked file the user chose to leave out.
void SendMarkedFilesByKermit(const bool (&send)[kMaxMarkedFiles]);
void ReceiveByKermit();

// Alt D and Alt F of the main screen, in Kermit mode. Both return false
// when the command was abandoned because the serial port could not be
// opened (code 9 shown), true when it ran to its end. The directory is
// shown in the work area page by page; a failure's messages, and those of
// FINISH, stay until a key.
bool RemoteDirectoryCommand();
bool FinishServerCommand();

// Shows text (lines ended by CR LF, LF or CR) in the current window, one
// window of lines at a time with a prompt on its last row; a key turns the
// page, Esc (or Alt X) ends at once. Lines wider than the window go on in
// the next row, and control bytes show as '.', so nothing the peer sent can
// move the cursor or sound the bell.
void ShowTextPages(const std::string& text);
