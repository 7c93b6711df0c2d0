// The opening and closing of every transfer command, shared by the main
// screen and the catalogue's send command.
#pragma once
#include <string>

#include "transfer/state.h"

// Shows the protocol line, maps the settings and opens the port (error 9
// when it does not open: the result is then false and nothing is to be
// closed).
bool BeginTransfer();
// Closes the port and sounds the end beep.
void EndTransfer();

// Sends one file (a name in the current folder, or a DOS path) with the
// transfer settings between BeginTransfer and EndTransfer, as its
// protocol sends one file (a YMODEM file ends its batch, a Kermit file is
// a batch of one). The result is LastTransferOk.
bool SendOneFile(const std::string& name);
