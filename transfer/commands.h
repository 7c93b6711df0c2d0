// The transfer commands of the main screen, for whichever protocol the
// settings name (the protocol table, transfer/protocols.h).
#pragma once

#include "transfer/marked.h"
#include "transfer/work_area.h"

// Both return false when the command was abandoned because the serial port
// could not be opened (code 9 shown), true when it ran to its end.
bool ReceiveCommand();   // PgDn: receive files from the calculator
bool SendMarkedFiles();  // PgUp: send the marked files
