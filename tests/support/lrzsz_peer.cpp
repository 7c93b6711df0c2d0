/*
 * Runs socat and lrzsz as child processes, bounds how long they live and collects their exit
 * status. A Spawn gathers arguments, environment and paths, Start turns it into a forked child,
 * and WaitFor and Stop then poll or end that child by its pid. A SocatPair has to be ready before
 * an LrzszPeer is given one of its links as tty.
 */
#include "support/lrzsz_peer.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

extern "C" char** environ;

struct Spawn {
  std::vector<std::string> Args;
  std::vector<std::string> Env;
  std::string Folder, In, Err;
};

// fork and exec with everything prepared beforehand: the test process has
// threads, so the child does nothing but system calls before exec.
pid_t Start(const Spawn& s) {
  // These pointers borrow the strings inside s, so s must stay unchanged until the fork has copied
  // the memory.
  std::vector<char*> argv, envp;
  for (const auto& a : s.Args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : s.Env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const char* folder = s.Folder.empty() ? nullptr : s.Folder.c_str();
  pid_t pid = fork();
  if (pid != 0) return pid;
  // Distinct codes tell which step failed.
  if (folder && chdir(folder) != 0) _exit(121);
  // Opened for reading and writing because the one descriptor becomes both standard input and
  // standard output.
  int in = s.In.empty() ? open("/dev/null", O_RDWR) : open(s.In.c_str(), O_RDWR | O_NOCTTY);
  if (in < 0) _exit(errno == EBUSY ? 123 : 122);
  int err = open(s.Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (err < 0) _exit(124 + 1);
  dup2(in, 0);
  dup2(in, 1);
  dup2(err, 2);
  execvpe(argv[0], argv.data(), envp.data());
  _exit(127);
}

std::vector<std::string> Environment(const char* preload) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("LD_PRELOAD=", 0) != 0) env.emplace_back(*e);
  if (preload && *preload) env.push_back(std::string("LD_PRELOAD=") + preload);
  return env;
}

bool Exists(const std::string& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0;
}

// Polls every 5 ms and reaps the child once it has ended. Returns its exit code, 128 plus the
// signal number if a signal ended it (SIGKILL gives 137), -1 if waitpid fails, -2 if it still runs
// at the deadline. With ms 0 it polls just once.
int WaitFor(pid_t pid, int ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0) return -1;
    if (std::chrono::steady_clock::now() >= deadline) return -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  // Anything but -2 means there is no running child left to signal.
  if (WaitFor(pid, 0) != -2) return;
  kill(pid, SIGTERM);
  if (WaitFor(pid, 2000) == -2) {
    kill(pid, SIGKILL);
    WaitFor(pid, 2000);
  }
}

}  // namespace

SocatPair::SocatPair(const std::string& folder, int maxSeconds) {
  A = folder + "/a";
  B = folder + "/b";
  Spawn s;
  s.Args = {"timeout", std::to_string(maxSeconds), "socat", "pty,raw,echo=0,link=" + A, "pty,raw,echo=0,link=" + B};
  s.Env = Environment(nullptr);
  s.Err = folder + "/socat.log";
  pid_ = Start(s);
  // Up to 250 rounds of 20 ms, about 5 s, for both links to appear.
  for (int i = 0; i < 250 && !(Exists(A) && Exists(B)); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ready_ = Exists(A) && Exists(B);
}

SocatPair::~SocatPair() { Stop(pid_); }

LrzszPeer::LrzszPeer(const std::string& tty, const std::string& folder, const std::vector<std::string>& command,
                     int timeoutSeconds, int delayMs) {
  log_ = folder + "/../" + command[0] + ".log";
  Spawn s;
  s.Args = {"timeout", std::to_string(timeoutSeconds)};
  if (delayMs > 0) {
    char delay[32];
    // The fraction is padded to three digits: 1050 ms gives "1.050", not "1.50".
    snprintf(delay, sizeof delay, "%d.%03d", delayMs / 1000, delayMs % 1000);
    // The last "sh" fills $0, so the command appended next becomes "$@"; exec then puts it in the
    // shell's place, under the same pid.
    s.Args.insert(s.Args.end(), {"sh", "-c", std::string("sleep ") + delay + "; exec \"$@\"", "sh"});
  }
  s.Args.insert(s.Args.end(), command.begin(), command.end());
#ifdef LRZSZ_NOFLUSH
  s.Env = Environment(LRZSZ_NOFLUSH);
#else
  s.Env = Environment(nullptr);
#endif
  s.Folder = folder;
  s.In = tty;
  s.Err = log_;
  pid_ = Start(s);
}

LrzszPeer::~LrzszPeer() {
  // A status of 0 or more means the child was already reaped.
  if (status_ < 0) Stop(pid_);
}

int LrzszPeer::Wait(int ms) {
  if (status_ >= 0) return status_;
  int r = WaitFor(pid_, ms);
  if (r == -2) {
    Stop(pid_);
    status_ = -1;
    return -1;
  }
  status_ = r;
  return r;
}

std::string LrzszPeer::Log() const {
  std::ifstream in(log_);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool LrzszAvailable() {
  return system("command -v socat >/dev/null 2>&1 && command -v sx >/dev/null 2>&1 && command -v rb >/dev/null 2>&1") ==
         0;
}
