// The terminal backend, put together from its parts in this folder: the tty
// (tty), ncurses (curses, screen), the input reader (input), the speaker and
// the clock (speaker) and the signals (signals). This file starts and stops
// them in order and holds the output lock that every write to the terminal
// takes.
#include "console/terminal/terminal.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "base/exit.h"
#include "console/console.h"
#include "console/terminal/curses.h"
#include "console/terminal/cursor.h"
#include "console/terminal/input.h"
#include "console/terminal/screen.h"
#include "console/terminal/signals.h"
#include "console/terminal/speaker.h"
#include "console/terminal/tty.h"

namespace console {
namespace {

struct Session {
  bool MetaSendsEscape = false;
  CursorShapeBytes Cursor;   // the block asked for at start, the user's shape at exit
  std::string ExitClear;     // a terminal without an alternate screen: cleared in 07h at exit
  std::string RestoreBytes;  // what a crash or a stuck exit writes instead of ncurses
};

Session g_session;
std::mutex g_output;  // ncurses and everything written to the terminal
std::atomic<bool> g_running{false};
std::atomic<bool> g_resized{false};

// On the signal thread.
void OnResize() {
  g_resized = true;
  input::Wake();
}

void ApplyResize() {
  winsize ws{};
  if (ioctl(tty::Fd(), TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) resize_term(ws.ws_row, ws.ws_col);
  clearok(curscr, TRUE);
  term::Invalidate();
}

class TerminalBackend : public Backend {
 public:
  void Present() override {
    std::lock_guard lock(g_output);
    if (!g_running) return;
    if (g_resized.exchange(false)) ApplyResize();
    term::Draw();
  }

  // A blocking caller passes no time limit.
  void PollInput(int timeoutMs, bool) override { input::Poll(timeoutMs); }
  short PollInputOr(int fd, int timeoutMs) override { return input::Poll(timeoutMs, fd); }

  void DiscardInput() override { input::Discard(); }

  void Tone(int hz) override {
    if (g_running) speaker::Tone(hz);
  }

  void Bell() override {
    if (speaker::Present()) return;  // the tone itself is heard
    std::lock_guard lock(g_output);
    if (g_running) beep();
  }

  void Sleep(int ms) override {
    Present();
    host_clock::Sleep(ms);
  }

  TimeOfDay Now() override { return host_clock::Now(); }

  void ModeChanged(int) override {
    std::lock_guard lock(g_output);
    if (g_running) term::Invalidate();
  }
};

TerminalBackend g_backend;

// After a resize the drawing thread redraws from inside its key wait.
void PresentNow() { g_backend.Present(); }

// Bytes that undo the screen set-up when there is no time for ncurses (a crash).
std::string CrashRestoreBytes() {
  std::string s = curses::Expanded("sgr0") + g_session.Cursor.User + curses::Expanded("cnorm") +
                  curses::Expanded("rmcup") + g_session.ExitClear;
  if (g_session.MetaSendsEscape) s += "\x1b[?1036r";
  return s;
}

// Where leaving the alternate screen gives the shell its screen back, there
// is nothing to clear. Elsewhere (the Linux console, vt100) the program's
// screen would stay, with the prompt on its bottom row: the screen is
// cleared in light grey on black, the cursor at the top left, as the PC's
// screen was left.
std::string ExitClearBytes() {
  if (curses::HasAlternateScreen()) return {};
  std::string s = curses::Expanded("sgr0");
  if (tigetnum("colors") >= 8) s += curses::Expanded("setaf", COLOR_WHITE) + curses::Expanded("setab", COLOR_BLACK);
  return s + curses::Expanded("clear") + curses::Expanded("sgr0");
}

// xterm: Alt+letter as Esc + letter, never as an 8-bit character that UTF-8
// would turn into a different letter.
void AskMetaSendsEscape() {
  const char* name = std::getenv("TERM");
  g_session.MetaSendsEscape = name && std::strncmp(name, "xterm", 5) == 0;
  if (g_session.MetaSendsEscape) tty::Write("\x1b[?1036s\x1b[?1036h");
}

void AskBlockCursor() {
  const char* name = std::getenv("TERM");
  g_session.Cursor = CursorShapeFor(name ? name : "", !curses::Capability("Ss").empty());
  tty::Write(g_session.Cursor.Block);
}

}  // namespace

bool StartTerminal() {
  if (g_running) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "vorlane : l'entr\u00e9e et la sortie standard doivent \u00eatre un terminal\n");
    return false;
  }
  StartSignalThread(OnResize);
  if (!tty::Open() || !input::OpenWake()) return false;
  curses::UseUtf8Locale();
  AskMetaSendsEscape();
  if (!curses::Start(tty::Fd())) {
    if (g_session.MetaSendsEscape) tty::Write("\x1b[?1036r");
    tty::RestoreModes(TCSADRAIN);
    return false;
  }
  tty::SetRawModes();
  curses::KeepModes();  // ncurses puts these back after a suspend
  speaker::Open(tty::Fd());
  AskBlockCursor();
  g_session.ExitClear = ExitClearBytes();
  g_session.RestoreBytes = CrashRestoreBytes();
  InstallCrashRestore(tty::Fd(), tty::SavedModes(), g_session.RestoreBytes);
  input::Start(tty::Fd(), PresentNow);
  g_running = true;
  base::RegisterExitHook(StopTerminal);
  static bool atExit = std::atexit(StopTerminal) == 0;  // also when main just returns
  (void)atExit;
  SetBackend(&g_backend);
  {
    std::lock_guard lock(g_output);
    term::Invalidate();
  }
  Flush();
  return true;
}

void StopTerminal() {
  // From the signal thread the drawing may be stuck writing to a terminal
  // that does not read: then the modes are put back without ncurses.
  // The bounded wait tries the lock every millisecond: a timed lock on the
  // steady clock goes through pthread_mutex_clocklock, which
  // ThreadSanitizer does not follow, so it would take the drawing below
  // for unguarded.
  std::unique_lock lock(g_output, std::defer_lock);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (!lock.try_lock() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!lock.owns_lock()) {
    if (!g_running.exchange(false)) return;
    input::Stop();
    tty::RestoreModes(TCSANOW);
    tty::Write(g_session.RestoreBytes);
    return;
  }
  if (!g_running.exchange(false)) return;
  input::Stop();
  speaker::Tone(0);
  // The user's shape before the normal cursor: cnorm may set the blinking
  // that goes with it (xterm).
  tty::Write(g_session.Cursor.User);
  curs_set(1);
  curses::End();  // leaves the alternate screen: the shell's screen comes back
  tty::Write(g_session.ExitClear);
  if (g_session.MetaSendsEscape) tty::Write("\x1b[?1036r");
  tty::RestoreModes(TCSADRAIN);
  if (CurrentBackend() == &g_backend) SetBackend(nullptr);
}

}  // namespace console
