// ncurses start-up on the terminal: the locale the glyphs travel in, the
// screen made on the tty's own descriptors, the terminal description's
// strings. Callers hold the terminal's output lock once the screen exists.
#pragma once
#include <string>

namespace console::curses {

// UTF-8 is what the screen glyphs and the typed characters travel in.
void UseUtf8Locale();
// Makes the ncurses screen on fd with the program's modes (no echo, no
// translation, ncurses never reads the input). False, with a message on
// standard error, when TERM names no known terminal or one that cannot
// address the cursor (dumb, a printing terminal): the screen could not be
// drawn there.
bool Start(int fd);
// The modes set now are those ncurses puts back after a suspend.
void KeepModes();
// A string capability of the terminal description; empty when it has none.
std::string Capability(const char* name);
// A string of the terminal description with its parameters filled in (p1,
// p2) and without padding, ready to be written to the terminal as it is.
std::string Expanded(const char* name, int p1 = 0, int p2 = 0);
// The terminal has an alternate screen (smcup): leaving it at exit gives
// the shell's screen back.
bool HasAlternateScreen();
// Leaves the screen (the alternate screen too): the shell's screen comes back.
void End();

}  // namespace console::curses
