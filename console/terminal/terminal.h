// The real terminal behind the console: ncursesw output, input decoded from
// the bytes the terminal sends, the speaker, the clock. StartTerminal saves
// the terminal's modes and registers the exit hook that puts them back on
// every way out (normal end, fatal error, SIGTERM, SIGHUP, SIGINT).
#pragma once

namespace console {

// Installs the terminal backend on the controlling terminal. False (with a
// message on standard error) when standard input/output is not a terminal.
bool StartTerminal();
// Puts the terminal back as it was (safe to call more than once).
void StopTerminal();

}  // namespace console
