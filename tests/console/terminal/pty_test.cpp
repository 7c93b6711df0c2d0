// The terminal backend on a real pseudo-terminal: a forked child takes the
// pty as its terminal, draws and reads keys; the test plays the terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "base/cp437.h"
#include "base/exit.h"
#include "console/terminal/terminal.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kBound = std::chrono::seconds(10);

// The child: shows a line, then reports every key word on reportFd and
// shows it in hex on row 3, until Esc. Busy, it asks "key pressed?" without
// ever waiting, as a program at work does between its steps.
[[noreturn]] void KeyEchoProgram(int reportFd, bool busy, const char* term) {
  setenv("TERM", term, 1);
  if (!console::StartTerminal()) _exit(3);
  console::SetTextMode(25);
  console::SetAttr(0x1E);
  console::Write(base::Cp("Bonjour é ☺"));
  for (;;) {
    uint16_t w = 0;
    if (busy) {
      console::Flush();  // what it drew goes out; asking for keys does not show it
      while (!console::KeyPressed()) {
      }
    } else {
      console::WaitForKey();
    }
    console::PeekKeyWord(w);
    if (console::ReadKey() == 0) console::ReadKey();
    if (write(reportFd, &w, sizeof w) != sizeof w) _exit(4);
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", w);
    console::GotoXY(1, 3);
    console::Write(hex);
    if (w == 0x011B) break;
  }
  base::RunExitHooks();
  _exit(0);
}

// The child of the shared wait: sleeps on the keyboard and on lineFd in
// one wait with no time limit; reports 0xFFFF for each byte of lineFd and
// each key word, until Esc.
[[noreturn]] void SharedWaitProgram(int reportFd, int lineFd) {
  setenv("TERM", "xterm-256color", 1);
  if (!console::StartTerminal()) _exit(3);
  console::SetTextMode(25);
  console::Write("attente");
  for (;;) {
    uint16_t w = 0;
    if (console::WaitForKeyOr(lineFd, -1) & POLLIN) {
      char b;
      if (read(lineFd, &b, 1) != 1) _exit(6);
      w = 0xFFFF;
    } else if (!console::PeekKeyWord(w)) {
      continue;
    } else if (console::ReadKey() == 0) {
      console::ReadKey();
    }
    if (write(reportFd, &w, sizeof w) != sizeof w) _exit(4);
    if (w == 0x011B) break;
  }
  base::RunExitHooks();
  _exit(0);
}

struct PtyRun {
  int Master = -1, Slave = -1, Report = -1;
  pid_t Child = -1;
  termios Before{};
  std::string Output;
  std::vector<uint16_t> Words;

  int Line[2] = {-1, -1};  // the shared wait's other descriptor: [1] writes to it

  bool Start(bool busy = false, const char* term = "xterm-256color", bool sharedWait = false) {
    if (sharedWait && pipe(Line) != 0) return false;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&Master, &Slave, nullptr, nullptr, &ws) != 0) return false;
    tcgetattr(Slave, &Before);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    Child = fork();
    if (Child == 0) {
      close(Master);
      close(pipeFds[0]);
      if (login_tty(Slave) != 0) _exit(5);
      if (sharedWait) SharedWaitProgram(pipeFds[1], Line[0]);
      KeyEchoProgram(pipeFds[1], busy, term);
    }
    close(pipeFds[1]);
    Report = pipeFds[0];
    fcntl(Master, F_SETFL, O_NONBLOCK);
    fcntl(Report, F_SETFL, O_NONBLOCK);
    return Child > 0;
  }

  // Reads the terminal output and the reports until done() holds, or until
  // quietMs passed without output when done is null.
  template <class Done>
  bool Pump(Done done, int quietMs = 0) {
    const auto limit = Clock::now() + kBound;
    while (Clock::now() < limit) {
      if (done()) return true;
      pollfd fds[2] = {{Master, POLLIN, 0}, {Report, POLLIN, 0}};
      int r = poll(fds, 2, quietMs > 0 ? quietMs : 100);
      if (r == 0 && quietMs > 0) return true;
      char buf[4096];
      ssize_t n;
      if (fds[0].revents & POLLIN)
        while ((n = read(Master, buf, sizeof buf)) > 0) Output.append(buf, static_cast<size_t>(n));
      if (fds[1].revents & (POLLIN | POLLHUP)) {
        uint16_t w;
        while ((n = read(Report, &w, sizeof w)) == sizeof w) Words.push_back(w);
        if (n == 0) {  // the child is gone
          close(Report);
          Report = -1;
        }
      }
    }
    return false;
  }

  void Send(const std::string& bytes) { ASSERT_EQ(write(Master, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

  // The child's exit status, or -1 when it had to be killed.
  int Wait() {
    const auto limit = Clock::now() + kBound;
    int status = 0;
    while (Clock::now() < limit) {
      Pump([] { return false; }, 20);
      if (waitpid(Child, &status, WNOHANG) == Child) {
        Child = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
      }
    }
    return -1;
  }

  bool ModesRestored() const {
    termios now{};
    tcgetattr(Slave, &now);
    return now.c_iflag == Before.c_iflag && now.c_oflag == Before.c_oflag && now.c_cflag == Before.c_cflag &&
           now.c_lflag == Before.c_lflag && std::memcmp(now.c_cc, Before.c_cc, sizeof now.c_cc) == 0;
  }

  ~PtyRun() {
    if (Child > 0) {
      kill(Child, SIGKILL);
      waitpid(Child, nullptr, 0);
    }
    for (int fd : {Master, Slave, Report, Line[0], Line[1]})
      if (fd >= 0) close(fd);
  }
};

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

std::string Visible(const std::string& bytes) {
  std::string out;
  for (char c : bytes) out += c == '\x1b' ? std::string("\\e") : std::string(1, c);
  return out;
}

}  // namespace

TEST(TerminalPty, KeysArriveDecodedAndTheModesComeBack) {
  PtyRun run;
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.Pump([&] { return Contains(run.Output, "Bonjour"); })) << run.Output;
  EXPECT_TRUE(Contains(run.Output, "\x1b[?1049h"));            // the alternate screen
  EXPECT_TRUE(Contains(run.Output, "\xc3\xa9 \xe2\x98\xba"));  // é and the CP437 glyph of 01h

  // xterm SS3 Up, a Linux console F1, Ctrl+C as a byte (no signal), é.
  run.Send("\x1bOA\x1b[[A\x03\xc3\xa9");
  ASSERT_TRUE(run.Pump([&] { return run.Words.size() >= 4; }));
  EXPECT_EQ(run.Words, (std::vector<uint16_t>{0x4800, 0x3B00, 0x2E03, 0x0082}));

  // Only what changed goes out: four cells of row 3 and the cursor.
  run.Pump([] { return false; }, 200);
  run.Output.clear();
  run.Send("x");
  run.Pump([] { return false; }, 200);
  EXPECT_TRUE(Contains(run.Output, "D78")) << run.Output;
  EXPECT_LT(run.Output.size(), 100u) << run.Output;

  run.Send("\x1b");  // a lone Esc, read as Esc once no byte follows
  EXPECT_EQ(run.Wait(), 0);
  ASSERT_EQ(run.Words.size(), 6u);
  EXPECT_EQ(run.Words.back(), 0x011B);
  EXPECT_TRUE(Contains(run.Output, "\x1b[?1049l"));  // the shell's screen is back
  EXPECT_TRUE(run.ModesRestored());
}

// Asked without waiting over and over, the terminal is looked at less often
// than it is asked, but every key still arrives, and a lone Esc still ends.
TEST(TerminalPty, KeysReachAProgramThatNeverWaits) {
  PtyRun run;
  ASSERT_TRUE(run.Start(true));
  ASSERT_TRUE(run.Pump([&] { return Contains(run.Output, "Bonjour"); })) << run.Output;
  run.Send("a");
  ASSERT_TRUE(run.Pump([&] { return run.Words.size() >= 1; }));
  run.Send("\x1b[B");  // Down, as one sequence
  ASSERT_TRUE(run.Pump([&] { return run.Words.size() >= 2; }));
  run.Send("\x1b");
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_EQ(run.Words, (std::vector<uint16_t>{0x1E61, 0x5000, 0x011B}));
}

// One wait on the keyboard and another descriptor: each wakes it at once,
// a lone Esc included, with nothing but the two to wake it meanwhile.
TEST(TerminalPty, TheSharedWaitWakesForTheLineAndForKeys) {
  PtyRun run;
  ASSERT_TRUE(run.Start(false, "xterm-256color", true));
  ASSERT_TRUE(run.Pump([&] { return Contains(run.Output, "attente"); }));
  ASSERT_EQ(write(run.Line[1], "b", 1), 1);
  ASSERT_TRUE(run.Pump([&] { return run.Words.size() == 1; }));
  EXPECT_EQ(run.Words[0], 0xFFFF) << "the line's byte";
  run.Send("a");
  ASSERT_TRUE(run.Pump([&] { return run.Words.size() == 2; }));
  EXPECT_EQ(run.Words[1], 0x1E61);
  ASSERT_EQ(write(run.Line[1], "cd", 2), 2);
  ASSERT_TRUE(run.Pump([&] { return run.Words.size() == 4; }));
  run.Send("\x1b");
  ASSERT_TRUE(run.Pump([&] { return run.Words.size() == 5; }));
  EXPECT_EQ(run.Words[4], 0x011B) << "a lone Esc ends the wait as Esc";
  EXPECT_EQ(run.Wait(), 0);
}

TEST(TerminalPty, TerminationSignalRestoresTheTerminal) {
  PtyRun run;
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.Pump([&] { return Contains(run.Output, "Bonjour"); })) << run.Output;
  run.Output.clear();
  kill(run.Child, SIGTERM);
  EXPECT_EQ(run.Wait(), 128 + SIGTERM);
  EXPECT_TRUE(Contains(run.Output, "\x1b[?1049l"));
  EXPECT_TRUE(run.ModesRestored());
}

TEST(TerminalPty, RefusesWhenNotOnATerminal) {
  int devnull = open("/dev/null", O_RDWR);
  ASSERT_GE(devnull, 0);
  pid_t child = fork();
  if (child == 0) {
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    _exit(console::StartTerminal() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(devnull);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A terminal the screen cannot be drawn on is refused at start, with a word
// on standard error, and left in the modes it had.
TEST(TerminalPty, TerminalsThatCannotPlaceTheCursorAreRefused) {
  for (const char* term : {"dumb", "no-such-terminal"}) {
    SCOPED_TRACE(term);
    PtyRun run;
    ASSERT_TRUE(run.Start(false, term));
    EXPECT_EQ(run.Wait(), 3);
    EXPECT_TRUE(Contains(run.Output, std::string("(TERM=") + term + ")")) << run.Output;
    EXPECT_FALSE(Contains(run.Output, "Bonjour"));
    EXPECT_TRUE(run.ModesRestored());
  }
}

// The cursor is a block while the program runs and gets the user's own
// shape back on the way out; a terminal without an alternate screen is left
// cleared in light grey on black with the cursor at the top left (instead
// of the program's last screen with the prompt on its bottom row).
TEST(TerminalPty, TheWayOutGivesBackTheCursorAndAClearScreen) {
  struct Case {
    const char* Term;
    bool BySignal;
    std::string Block, UserShape;  // "" where the terminal has none
    bool Clears;                   // no alternate screen
  };
  const std::string kBlock = "\x1b[1 q", kUser = "\x1b[0 q", kLinuxBlock = "\x1b[?8c", kLinuxNormal = "\x1b[?0c";
  const Case kCases[] = {
      {"xterm-256color", false, kBlock, kUser, false},  {"xterm-256color", true, kBlock, kUser, false},
      {"tmux-256color", false, kBlock, kUser, false},   {"linux", false, kLinuxBlock, kLinuxNormal, true},
      {"linux", true, kLinuxBlock, kLinuxNormal, true}, {"vt100", false, "", "", true},
  };
  const std::string kClear = "\x1b[H\x1b[J";
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.Term) + (c.BySignal ? ", SIGTERM" : ", Esc"));
    PtyRun run;
    ASSERT_TRUE(run.Start(false, c.Term));
    ASSERT_TRUE(run.Pump([&] { return Contains(run.Output, "Bonjour"); })) << Visible(run.Output);
    const bool decscusr = c.Block == kBlock;
    if (!c.Block.empty()) {
      EXPECT_TRUE(Contains(run.Output, c.Block)) << Visible(run.Output);
    }
    EXPECT_EQ(Contains(run.Output, " q"), decscusr) << Visible(run.Output);
    run.Pump([] { return false; }, 100);
    run.Output.clear();
    if (c.BySignal) {
      kill(run.Child, SIGTERM);
      EXPECT_EQ(run.Wait(), 128 + SIGTERM);
    } else {
      run.Send("\x1b");
      EXPECT_EQ(run.Wait(), 0);
    }
    const std::string& out = run.Output;
    if (!c.UserShape.empty()) {
      EXPECT_TRUE(Contains(out, c.UserShape)) << Visible(out);
    }
    EXPECT_EQ(Contains(out, " q"), decscusr) << Visible(out);
    EXPECT_FALSE(Contains(out, "$<")) << Visible(out);  // padding is not sent as text
    size_t clear = out.rfind(kClear);
    if (c.Clears) {
      ASSERT_NE(clear, std::string::npos) << Visible(out);
      // Nothing moves the cursor after the clear, and nothing is drawn.
      EXPECT_EQ(out.find_first_of("H;", clear + kClear.size()), std::string::npos) << Visible(out);
    } else {
      EXPECT_EQ(clear, std::string::npos) << Visible(out);
      EXPECT_TRUE(Contains(out, "\x1b[?1049l")) << Visible(out);
    }
    EXPECT_TRUE(run.ModesRestored());
  }
}
