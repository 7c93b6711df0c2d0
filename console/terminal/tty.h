// The controlling terminal itself: opened once, its modes saved as found,
// put into raw modes, and written to directly for the few bytes that must
// go out around ncurses (at start, at exit, after a crash). The one owner
// of the terminal's file descriptor and of the modes to put back.
#pragma once
#include <termios.h>

#include <string_view>

namespace console::tty {

// Opens /dev/tty (standard input when there is none) and saves its modes.
// False, with a message on standard error, when it cannot.
bool Open();
int Fd();
const termios& SavedModes();

// Raw input: every key reaches the program as bytes, Ctrl+C, Ctrl+S, Ctrl+Q
// and Ctrl+Z included (no signals, no flow control, no CR translation).
void SetRawModes();
// The modes found at start, applied now (TCSANOW) or after the output
// drained (TCSADRAIN).
void RestoreModes(int when);

// Writes all of bytes, straight to the terminal.
void Write(std::string_view bytes);

}  // namespace console::tty
