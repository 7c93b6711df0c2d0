#include "console/terminal/signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

#include "base/exit.h"

namespace console {
namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Read by the crash handler: plain data filled in before it is installed.
int g_crashFd = -1;
termios g_crashModes{};
char g_crashBytes[256];
size_t g_crashLength = 0;
struct sigaction g_previous[sizeof kCrashSignals / sizeof kCrashSignals[0]];

void OnCrash(int sig) {
  // Only async-signal-safe calls here: tcsetattr and write.
  if (g_crashFd >= 0) {
    tcsetattr(g_crashFd, TCSANOW, &g_crashModes);
    ssize_t ignored = write(g_crashFd, g_crashBytes, g_crashLength);
    (void)ignored;
  }
  // Die the way the program would have (core dump, sanitizer report): the
  // previous action takes the signal again when this handler returns.
  for (size_t i = 0; i < sizeof kCrashSignals / sizeof kCrashSignals[0]; ++i)
    if (kCrashSignals[i] == sig) sigaction(sig, &g_previous[i], nullptr);
  raise(sig);
}

pthread_t g_signalThread;

// A thread that started before the mask was set (or cleared it) may still
// be handed one of these signals: pass it on to the signal thread, which has
// it blocked and takes it with sigwait.
void Forward(int sig) { pthread_kill(g_signalThread, sig); }

void SignalLoop(sigset_t set, void (*onResize)()) {
  for (;;) {
    int sig = 0;
    if (sigwait(&set, &sig) != 0) continue;
    if (sig == SIGWINCH) {
      if (onResize) onResize();
      continue;
    }
    // A record half written when the process ends would stay half written.
    base::HoldWholeWrites();
    base::RunExitHooks();
    _exit(128 + sig);
  }
}

}  // namespace

void StartSignalThread(void (*onResize)()) {
  static std::once_flag once;
  std::call_once(once, [onResize] {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kEndingSignals) sigaddset(&set, s);
    sigaddset(&set, SIGWINCH);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread thread(SignalLoop, set, onResize);
    g_signalThread = thread.native_handle();
    thread.detach();
    struct sigaction sa {};
    sa.sa_handler = Forward;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : kEndingSignals) sigaction(s, &sa, nullptr);
    sigaction(SIGWINCH, &sa, nullptr);
  });
}

void InstallCrashRestore(int fd, const termios& modes, std::string_view restoreBytes) {
  g_crashModes = modes;
  g_crashLength = std::min(restoreBytes.size(), sizeof g_crashBytes);
  std::memcpy(g_crashBytes, restoreBytes.data(), g_crashLength);
  g_crashFd = fd;
  static bool installed = false;  // a second install would chain to itself
  if (installed) return;
  installed = true;
  struct sigaction sa {};
  sa.sa_handler = OnCrash;
  sigemptyset(&sa.sa_mask);
  for (size_t i = 0; i < sizeof kCrashSignals / sizeof kCrashSignals[0]; ++i)
    sigaction(kCrashSignals[i], &sa, &g_previous[i]);
}

}  // namespace console
