// How often the program wakes while it waits: the real program ($VORLANE_BINARY,
// or ../vorlane beside this benchmark) on a pseudo-terminal of 80 x 25, its
// COM1 the far side of a second pseudo-terminal whose peer never answers.
// Each benchmark brings the program to one wait (a receive, the Kermit
// server, a key), lets it wait 10 s and counts the context switches of all
// its threads meanwhile (voluntary and not, from /proc/PID/task/*/status),
// then presses Escape (or, at the "Appuyer sur une touche" wait, a letter)
// and times the first byte the terminal receives after it.
//
// Counters: switches_per_s (goal at most 5) and answer_ms, the key's answer
// (goal at most 100 ms).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>

#include "bench/bench_support.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kWait = std::chrono::seconds(10);

// The context switches of every thread of a process so far.
long ContextSwitches(pid_t pid) {
  long total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(tasks.c_str());
  if (!d) return -1;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream status(tasks + "/" + e->d_name + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        total += std::strtol(line.c_str() + line.find(':') + 1, nullptr, 10);
  }
  closedir(d);
  return total;
}

class Session {
 public:
  explicit Session(const char* mode) {
    dir_ = fs::temp_directory_path() / ("vorlane-bench-wait-" + std::to_string(getpid()));
    fs::create_directories(dir_ / "start");
    fs::create_directories(dir_ / "files");
    std::ofstream(dir_ / "files" / "A.TXT") << "x";
    // The peer's side of the line: opened here, never written to.
    if (openpty(&peer_, &line_, nullptr, nullptr, nullptr) != 0) return;
    termios t{};
    tcgetattr(line_, &t);
    cfmakeraw(&t);
    tcsetattr(line_, TCSANOW, &t);
    const std::string device = ttyname(line_);
    close(line_);
    line_ = -1;
    bench::WriteIni(dir_ / "start", dir_ / "files", mode);
    pid_ = bench::StartProgram(dir_ / "start", fd_, {{"VORLANE_COM1", device.c_str()}});
    ok_ = pid_ > 0 && Until(" HP Vorlane", std::chrono::seconds(30));
  }
  ~Session() {
    bench::StopProgram(pid_, fd_);
    if (peer_ >= 0) close(peer_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool Ok() const { return ok_; }
  pid_t Pid() const { return pid_; }

  void Keys(const std::string& bytes) {
    if (write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) ok_ = false;
  }
  // Reads the terminal until text came, within limit; what the peer's side
  // of the line receives is read and dropped as it comes.
  bool Until(const std::string& text, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (Drain(100) && seen_.find(text) != std::string::npos) {
        seen_.clear();
        return true;
      }
    }
    return false;
  }
  // Lets time pass with both sides read.
  void Pass(std::chrono::milliseconds time) {
    const auto end = Clock::now() + time;
    while (Clock::now() < end)
      Drain(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()) + 1);
    seen_.clear();
  }
  // Milliseconds from the key to the terminal's first byte after it.
  double Answer(const std::string& key) {
    seen_.clear();
    const auto start = Clock::now();
    Keys(key);
    while (Clock::now() - start < std::chrono::seconds(5)) {
      Drain(50);
      if (!seen_.empty()) return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    return -1;
  }

 private:
  // True when the terminal gave bytes.
  bool Drain(int ms) {
    pollfd p[2] = {{fd_, POLLIN, 0}, {peer_, POLLIN, 0}};
    if (poll(p, 2, ms) <= 0) return false;
    char buf[65536];
    if (p[1].revents & POLLIN) {
      [[maybe_unused]] ssize_t n = read(peer_, buf, sizeof buf);
    }
    if (!(p[0].revents & POLLIN)) return false;
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return false;
    seen_.append(buf, static_cast<size_t>(n));
    if (seen_.size() > (1u << 20)) seen_.erase(0, seen_.size() - 4096);
    return true;
  }

  fs::path dir_;
  int fd_ = -1, peer_ = -1, line_ = -1;
  pid_t pid_ = -1;
  bool ok_ = false;
  std::string seen_;
};

// Counts over kWait of the wait the session is in, then the key's answer.
void Measure(benchmark::State& state, Session& s, const std::string& key) {
  s.Pass(std::chrono::milliseconds(500));  // the wait settles
  long before = ContextSwitches(s.Pid());
  s.Pass(kWait);
  long after = ContextSwitches(s.Pid());
  state.counters["switches_per_s"] = static_cast<double>(after - before) / std::chrono::duration<double>(kWait).count();
  double ms = s.Answer(key);
  state.counters["answer_ms"] = ms;
  if (before < 0 || after < 0) state.SkipWithError("no context switch counts");
  if (ms < 0) state.SkipWithError("no answer to the key");
}

constexpr const char* kPgDn = "\x1b[6~";

// One step of the way to a wait: keys typed, then the text the program
// shows next (none: no wait), and what is wrong when it does not come.
struct Step {
  const char* Keys;
  const char* Shown;
  const char* Missing;
};

// The program on protocol, led by steps to the wait whose answer to key is
// measured.
void MeasureWait(benchmark::State& state, const char* protocol, std::initializer_list<Step> steps, const char* key) {
  for (auto _ : state) {
    Session s(protocol);
    if (!s.Ok()) return state.SkipWithError("the program did not start");
    for (const Step& step : steps) {
      s.Keys(step.Keys);
      if (step.Shown && !s.Until(step.Shown, std::chrono::seconds(10))) return state.SkipWithError(step.Missing);
    }
    Measure(state, s, key);
  }
}

constexpr Step kAskName{kPgDn, "Entrer le nom du fichier", "no name asked"};
constexpr Step kAskKey{"B.BIN\r", "Appuyer sur une touche", "no key asked"};

void BM_WaitXmodemStart(benchmark::State& state) { MeasureWait(state, "Xmodem", {kAskName, kAskKey}, "x"); }

void BM_WaitXmodem(benchmark::State& state) {
  MeasureWait(state, "Xmodem", {kAskName, kAskKey, {"x", "Xmodem", "the receive did not start"}}, "\x1b");
}

void BM_WaitYmodem(benchmark::State& state) {
  MeasureWait(state, "Ymodem",
              {{kPgDn, "Appuyer sur une touche", "no key asked"}, {"x", "Ymodem", "the receive did not start"}},
              "\x1b");
}

void BM_WaitKermit(benchmark::State& state) {
  MeasureWait(state, "Kermit", {kAskName, {"\r", nullptr, nullptr}}, "\x1b");
}

// Alt K: the program as a Kermit server on its folder, waiting for a client.
void BM_WaitKermitServer(benchmark::State& state) {
  MeasureWait(state, "Kermit", {{"\x1bk", "Serveur KERMIT", "no server started"}}, "\x1b");
}

BENCHMARK(BM_WaitXmodemStart)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaitXmodem)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaitYmodem)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaitKermit)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaitKermitServer)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
