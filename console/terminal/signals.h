// Signals while the terminal is in the program's hands. The signals that end
// the program (SIGTERM, SIGHUP, SIGINT, SIGQUIT) and SIGWINCH are blocked and
// taken by one thread with sigwait, so the exit hooks run as ordinary code,
// not inside a handler. Crashes (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
// get a handler that only puts the terminal modes back and dies again.
#pragma once
#include <termios.h>

#include <string_view>

namespace console {

// Must run before any other thread starts: the mask is inherited. onResize
// runs on the signal thread for each SIGWINCH. Later calls change nothing.
void StartSignalThread(void (*onResize)());

// What a crash puts back: the terminal modes on fd and a few bytes written to
// it (leave the alternate screen, show the cursor, plain colours).
void InstallCrashRestore(int fd, const termios& modes, std::string_view restoreBytes);

}  // namespace console
