#include "console/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/coarse_clock.h"
#include "base/exit.h"
#include "console/keydecode.h"
#include "console/terminal_screen.h"
#include "console/terminal_signals.h"

namespace console {
namespace {

using Clock = std::chrono::steady_clock;

struct Tty {
  int Fd = -1;
  termios Saved{};
  SCREEN* Screen = nullptr;
  int Wake[2] = {-1, -1};  // SIGWINCH -> the input wait
  bool Speaker = false;    // a Linux console that takes KIOCSOUND
  bool MetaSendsEscape = false;
  std::string CursorShapeEnd;  // terminfo Se, sent at exit when a block cursor was asked for
  std::string RestoreBytes;    // what a crash or a stuck exit writes instead of ncurses
};

Tty g_tty;
std::timed_mutex g_output;  // ncurses and everything written to the terminal
std::mutex g_input;   // the decoder and its queue (KeyPressed may poll from another thread)
std::atomic<bool> g_running{false};
std::atomic<bool> g_resized{false};
std::thread::id g_mainThread;  // the one that draws; other threads only read keys

void OnResize() {
  g_resized = true;
  char b = 'w';
  ssize_t ignored = write(g_tty.Wake[1], &b, 1);
  (void)ignored;
}

void ApplyResize() {
  winsize ws{};
  if (ioctl(g_tty.Fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) resize_term(ws.ws_row, ws.ws_col);
  clearok(curscr, TRUE);
  term::Invalidate();
}

void WriteTty(const char* bytes) {
  size_t n = std::strlen(bytes);
  while (n > 0) {
    ssize_t w = write(g_tty.Fd, bytes, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    bytes += w;
    n -= static_cast<size_t>(w);
  }
}

std::string Capability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

class TerminalBackend : public Backend {
 public:
  void Present() override {
    std::lock_guard lock(g_output);
    if (!g_running) return;
    if (g_resized.exchange(false)) ApplyResize();
    term::Draw();
  }

  void PollInput(int timeout_ms, bool blocking) override;

  void DiscardInput() override {
    std::lock_guard lock(g_input);
    queue_.clear();
  }

  void Tone(int hz) override {
    if (!g_tty.Speaker || !g_running) return;
    // The PIT divisor of the PC speaker, as the console driver takes it.
    ioctl(g_tty.Fd, KIOCSOUND, hz > 18 ? 1193180 / hz : 0);
  }

  void Bell() override {
    if (g_tty.Speaker) return;  // the tone itself is heard
    std::lock_guard lock(g_output);
    if (g_running) beep();
  }

  void Sleep(int ms) override {
    Present();
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    while (ms > 0 && nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
  }

  TimeOfDay Now() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ts.tv_nsec / 10000000)};
  }

  void ModeChanged(int) override {
    std::lock_guard lock(g_output);
    if (g_running) term::Invalidate();
  }

  void AddTerminfoKeys();

 private:
  int MoveQueued();
  bool ReadBytes();

  KeyDecoder decoder_;
  std::deque<uint16_t> queue_;  // decoded keys waiting for room in the type-ahead buffer
  Clock::time_point lastByte_{};
  std::chrono::nanoseconds lastLook_{};  // the coarse clock at the last look without waiting
};

TerminalBackend g_backend;

void TerminalBackend::AddTerminfoKeys() {
  struct Named {
    const char* Cap;
    uint16_t Word;
  };
  static constexpr Named kKeys[] = {
      {"kf1", 0x3B00},   {"kf2", 0x3C00},   {"kf3", 0x3D00},   {"kf4", 0x3E00},   {"kf5", 0x3F00},
      {"kf6", 0x4000},   {"kf7", 0x4100},   {"kf8", 0x4200},   {"kf9", 0x4300},   {"kf10", 0x4400},
      {"khome", 0x4700}, {"kend", 0x4F00},  {"kpp", 0x4900},   {"knp", 0x5100},   {"kich1", 0x5200},
      {"kdch1", 0x5300}, {"kcuu1", 0x4800}, {"kcud1", 0x5000}, {"kcub1", 0x4B00}, {"kcuf1", 0x4D00},
  };
  for (const Named& k : kKeys) AddKeySequence(decoder_, Capability(k.Cap), k.Word);
}

int TerminalBackend::MoveQueued() {
  int moved = 0;
  while (!queue_.empty() && PushKey(queue_.front())) {
    queue_.pop_front();
    ++moved;
  }
  return moved;
}

// False when the terminal is gone.
bool TerminalBackend::ReadBytes() {
  char buf[256];
  ssize_t n = read(g_tty.Fd, buf, sizeof buf);
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  lastByte_ = Clock::now();
  std::vector<uint16_t> words;
  FeedKeyBytes(decoder_, std::string_view(buf, static_cast<size_t>(n)), words);
  queue_.insert(queue_.end(), words.begin(), words.end());
  return true;
}

int MillisecondsUntil(Clock::time_point t) {
  auto d = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
  return d < 0 ? 0 : static_cast<int>(d) + 1;
}

// Returns as soon as a key went into the type-ahead buffer, or when the time
// is up. A lone Esc waits kLoneEscDelayMs for a byte that would make it the
// start of a sequence; the wait for it is part of the poll, never a spin.
void TerminalBackend::PollInput(int timeout_ms, bool blocking) {
  (void)blocking;  // a blocking caller passes no time limit
  std::unique_lock lock(g_input);
  if (!g_running) return;
  // A program at work asks "key pressed?" between small steps (every few
  // exchanges of the sort), each time a system call; the terminal is asked
  // at most once per clock tick, which no typist notices.
  if (timeout_ms == 0 && !KeyDecoderPending(decoder_)) {
    if (MoveQueued() > 0 || !queue_.empty()) return;
    auto now = CoarseNow();
    if (now == lastLook_) return;
    lastLook_ = now;
  }
  const auto start = Clock::now();
  const bool forever = timeout_ms < 0;
  const auto deadline = start + std::chrono::milliseconds(forever ? 0 : timeout_ms);
  const auto escDelay = std::chrono::milliseconds(kLoneEscDelayMs);
  for (bool first = true;; first = false) {
    if (MoveQueued() > 0 || !queue_.empty()) return;
    if (KeyDecoderPending(decoder_) && Clock::now() - lastByte_ >= escDelay) {
      std::vector<uint16_t> words;
      KeyDecoderTimeout(decoder_, words);
      queue_.insert(queue_.end(), words.begin(), words.end());
      continue;
    }
    if (!first && !forever && Clock::now() >= deadline) return;
    int wait = forever ? -1 : MillisecondsUntil(deadline);
    if (first && !forever && timeout_ms == 0) wait = 0;
    if (KeyDecoderPending(decoder_)) {
      int esc = MillisecondsUntil(lastByte_ + escDelay);
      wait = wait < 0 ? esc : std::min(wait, esc);
    }
    pollfd fds[2] = {{g_tty.Fd, POLLIN, 0}, {g_tty.Wake[0], POLLIN, 0}};
    int r = poll(fds, 2, wait);
    if (r < 0 && errno != EINTR) return;
    if (r <= 0) continue;
    if (fds[1].revents & POLLIN) {
      char drain[64];
      while (read(g_tty.Wake[0], drain, sizeof drain) > 0) {
      }
      if (std::this_thread::get_id() == g_mainThread) {
        lock.unlock();
        Present();
        lock.lock();
      }
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && !ReadBytes()) {
      // The terminal hung up: end as SIGHUP would.
      lock.unlock();
      base::RunExitHooks();
      _exit(128 + SIGHUP);
    }
  }
}

// UTF-8 is what the screen glyphs and the typed characters travel in.
void UseUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

bool OpenTty() {
  g_tty.Fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (g_tty.Fd < 0) g_tty.Fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  if (g_tty.Fd < 0 || tcgetattr(g_tty.Fd, &g_tty.Saved) != 0) {
    std::fprintf(stderr, "vorlane : impossible de prendre le terminal (%s)\n", std::strerror(errno));
    return false;
  }
  if (pipe2(g_tty.Wake, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  return true;
}

// Raw input: every key reaches the program as bytes, Ctrl+C, Ctrl+S, Ctrl+Q
// and Ctrl+Z included (no signals, no flow control, no CR translation).
void RawModes() {
  termios t{};
  tcgetattr(g_tty.Fd, &t);
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(g_tty.Fd, TCSANOW, &t);
  def_prog_mode();  // ncurses puts these back after a suspend
}

bool StartCurses() {
  FILE* out = fdopen(fcntl(g_tty.Fd, F_DUPFD_CLOEXEC, 3), "w");
  FILE* in = fdopen(fcntl(g_tty.Fd, F_DUPFD_CLOEXEC, 3), "r");
  use_tioctl(TRUE);  // the size comes from the terminal, before stale LINES/COLUMNS
  g_tty.Screen = out && in ? newterm(nullptr, out, in) : nullptr;
  if (!g_tty.Screen) {
    const char* name = std::getenv("TERM");
    std::fprintf(stderr, "vorlane : type de terminal inconnu (TERM=%s)\n", name ? name : "");
    return false;
  }
  set_term(g_tty.Screen);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // the keys are decoded here, from the bytes
  typeahead(-1);          // ncurses must never read the input
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  term::InitColors();
  return true;
}

// Bytes that undo the screen set-up when there is no time for ncurses (a crash).
std::string CrashRestoreBytes() {
  std::string s = Capability("sgr0") + Capability("cnorm") + Capability("rmcup");
  if (g_tty.MetaSendsEscape) s += "\x1b[?1036r";
  return s;
}

}  // namespace

bool StartTerminal() {
  if (g_running) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "vorlane : l'entr\u00e9e et la sortie standard doivent \u00eatre un terminal\n");
    return false;
  }
  StartSignalThread(OnResize);
  if (!OpenTty()) return false;
  UseUtf8Locale();
  // xterm: Alt+letter as Esc + letter, never as an 8-bit character that
  // UTF-8 would turn into a different letter.
  const char* name = std::getenv("TERM");
  g_tty.MetaSendsEscape = name && std::strncmp(name, "xterm", 5) == 0;
  if (g_tty.MetaSendsEscape) WriteTty("\x1b[?1036s\x1b[?1036h");
  if (!StartCurses()) {
    if (g_tty.MetaSendsEscape) WriteTty("\x1b[?1036r");
    tcsetattr(g_tty.Fd, TCSADRAIN, &g_tty.Saved);
    return false;
  }
  RawModes();
  g_tty.Speaker = ioctl(g_tty.Fd, KIOCSOUND, 0) == 0;
  std::string blockCursor = Capability("Ss");
  g_tty.CursorShapeEnd = Capability("Se");
  if (!blockCursor.empty() && !g_tty.CursorShapeEnd.empty()) putp(tiparm(blockCursor.c_str(), 2));
  g_tty.RestoreBytes = CrashRestoreBytes() + g_tty.CursorShapeEnd;
  InstallCrashRestore(g_tty.Fd, g_tty.Saved, g_tty.RestoreBytes);
  g_backend.AddTerminfoKeys();
  g_mainThread = std::this_thread::get_id();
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
  std::unique_lock lock(g_output, std::defer_lock);
  if (!lock.try_lock_for(std::chrono::seconds(1))) {
    if (!g_running.exchange(false)) return;
    tcsetattr(g_tty.Fd, TCSANOW, &g_tty.Saved);
    WriteTty(g_tty.RestoreBytes.c_str());
    return;
  }
  if (!g_running.exchange(false)) return;
  if (g_tty.Speaker) ioctl(g_tty.Fd, KIOCSOUND, 0);
  if (!g_tty.CursorShapeEnd.empty()) putp(g_tty.CursorShapeEnd.c_str());
  curs_set(1);
  endwin();  // leaves the alternate screen: the shell's screen comes back
  if (g_tty.MetaSendsEscape) WriteTty("\x1b[?1036r");
  tcsetattr(g_tty.Fd, TCSADRAIN, &g_tty.Saved);
  if (CurrentBackend() == &g_backend) SetBackend(nullptr);
}

}  // namespace console
