// Bytes and time per key of the main screen: the real program on a
// pseudo-terminal of 80 x 25 listing a folder of 512 files; each key's
// output is read until the terminal stays quiet. Reports bytes_per_key and
// the time from the key to the last byte of its output.
//
// The program is $VORLANE_BINARY, or ../vorlane beside this benchmark.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/bench_support.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFiles = 512;
constexpr int kListRows = 23;
constexpr int kQuietMs = 40;

class Session {
 public:
  Session() {
    dir_ = fs::temp_directory_path() / ("vorlane-bench-main-" + std::to_string(getpid()));
    fs::create_directories(dir_ / "start");
    fs::create_directories(dir_ / "list");
    // Twenty entries per letter: A000-A019, B020 ... so that a letter jump
    // moves to the middle of the folder.
    for (int i = 0; i < kFiles; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "%c%03d.TXT", 'A' + i / 20, i);
      std::ofstream(dir_ / "list" / name) << "x";
    }
    bench::WriteIni(dir_ / "start", dir_ / "list");
    pid_ = bench::StartProgram(dir_ / "start", fd_);
    Drain(500);
  }

  ~Session() {
    if (pid_ > 0) {
      Key("\x1b");
      Drain(300);
    }
    bench::StopProgram(pid_, fd_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  bool Running() const { return pid_ > 0 && fd_ >= 0; }

  void Key(const std::string& bytes) {
    if (write(fd_, bytes.data(), bytes.size()) < 0) return;
  }

  // Reads until quietMs pass without output; bytes read and the time of the
  // last one.
  size_t Drain(int quietMs, Clock::time_point* last = nullptr) {
    size_t total = 0;
    char buf[65536];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, quietMs) <= 0) return total;
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return total;
      total += static_cast<size_t>(n);
      if (last) *last = Clock::now();
    }
  }

  // One key, timed from the write to the last byte of its output.
  double TimedKey(const std::string& bytes, size_t& out) {
    auto start = Clock::now();
    auto last = start;
    Key(bytes);
    out = Drain(kQuietMs, &last);
    return std::chrono::duration<double>(last - start).count();
  }

 private:
  fs::path dir_;
  pid_t pid_ = -1;
  int fd_ = -1;
};

Session& TheSession() {
  static Session s;
  return s;
}

const std::string kDown = "\x1b[B", kHome = "\x1b[H", kEnd = "\x1b[F";

void Report(benchmark::State& state, size_t bytes) {
  state.counters["bytes_per_key"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

// Down inside the page: the bar moves one row, two rows change.
void BM_Down(benchmark::State& state) {
  Session& s = TheSession();
  if (!s.Running()) return state.SkipWithError("program did not start");
  s.Key(kHome);
  s.Drain(kQuietMs);
  int row = 1;
  size_t bytes = 0;
  for (auto _ : state) {
    if (row == kListRows) {
      s.Key(kHome);
      s.Drain(kQuietMs);
      row = 1;
    }
    size_t n = 0;
    state.SetIterationTime(s.TimedKey(kDown, n));
    bytes += n;
    ++row;
  }
  Report(state, bytes);
}
BENCHMARK(BM_Down)->UseManualTime()->Iterations(100);

// A key pressed on the first entry, each time from there.
void FromFirstEntry(benchmark::State& state, const std::string& key) {
  Session& s = TheSession();
  if (!s.Running()) return state.SkipWithError("program did not start");
  size_t bytes = 0;
  for (auto _ : state) {
    s.Key(kHome);
    s.Drain(kQuietMs);
    size_t n = 0;
    state.SetIterationTime(s.TimedKey(key, n));
    bytes += n;
  }
  Report(state, bytes);
}

// End: the whole list window is redrawn.
void BM_End(benchmark::State& state) { FromFirstEntry(state, kEnd); }
BENCHMARK(BM_End)->UseManualTime()->Iterations(30);

// A first-letter jump to the middle of the folder.
void BM_FirstLetter(benchmark::State& state) { FromFirstEntry(state, "M"); }
BENCHMARK(BM_FirstLetter)->UseManualTime()->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
