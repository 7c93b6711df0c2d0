// The key strings of the terminal's description (terminfo), as BIOS key
// words: they join the decoder's built-in forms, so a terminal that sends
// something of its own for F1 or Home still gives the PC's key.
#pragma once
#include "console/keydecode.h"

namespace console {

// Call once the ncurses screen exists (the description is loaded).
void AddTerminfoKeys(KeyDecoder& decoder);

}  // namespace console
