// The cost of the sort's progress map on the real terminal backend: the sort
// of 20,000 records by Name then Date in memory with its map (the keys
// built, the starting shades drawn, every exchange drawn), once on the
// headless backend and once on the ncurses terminal backend over a
// pseudo-terminal of 80 x 25 whose output is read as fast as it comes, each
// run in a fresh child process.
// Target: terminal / headless at most 1.5 (the output is batched). The ratio
// and the bytes sent to the terminal are printed at the end.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "catalogue/record.h"
#include "catalogue/sort_engine.h"
#include "console/console.h"
#include "base/cp437.h"
#include "console/headless/headless.h"
#include "console/terminal/terminal.h"
#include "screen/settings.h"
#include "screen/text.h"
#include "screen/window.h"

namespace {

constexpr int kRecords = 20000;

std::vector<BibleRecord> Records() {
  std::mt19937 rng(5);
  std::vector<BibleRecord> out(kRecords);
  for (BibleRecord& r : out) {
    std::memset(&r, 0, sizeof r);
    char name[16];
    std::snprintf(name, sizeof name, "P%05u.ASC", static_cast<unsigned>(rng() % 5000));
    PadChar = 0;
    SetFieldText(r.Name, PadRight(name, 12));
    r.Date = ((rng() % 30) << 9 | (1 + rng() % 12) << 5 | (1 + rng() % 28)) << 16;
  }
  return out;
}

void OpenWorkArea() {
  ResetAppSettings();
  AppSettings.ScreenLines = 25;
  ResetWindows();
  console::SetAttr(0x17);
  OpenWindow(kWorkSlot, 27, 10, 79, 24, base::Cp("\x11 HP48 VORLANE \x10"), 0, 0x1F, 0x17);
  console::SetAttr(0x2E);
  console::ClrScr();
}

// The sort as the T command runs it between the menu and the final wait,
// without the file: seconds taken.
double SortWithMap(const std::vector<BibleRecord>& records) {
  auto start = std::chrono::steady_clock::now();
  for (uint8_t& o : SortOrder) o = 0;
  SortOrder[kSortName] = 1;
  SortOrder[kSortDate] = 2;
  LoadSortTable(records);
  SortRunning = true;
  ResetSortKeyboard();
  RecordsPerCell = ComputeRecordsPerCell(kRecords, 25);
  DrawMap(kRecords);
  QuickSortRange(1, kRecords);
  console::Flush();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double g_headless = 0, g_terminal = 0, g_bytes = 0;

// One run in a child on a pseudo-terminal; the child sends its time through
// a pipe while the parent reads the terminal's output. Both backends run so,
// each in a fresh process after one untimed headless sort (the memory the
// sort uses is then touched already), so that only the drawing differs.
double ChildRun(bool terminal, size_t& bytes) {
  static const std::vector<BibleRecord> records = Records();
  int times[2];
  if (pipe(times) != 0) return 0;
  int fd = -1;
  pid_t pid = bench::ForkOnTerminal(fd);
  if (pid == 0) {
    close(times[0]);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    console::headless::Install(25);
    OpenWorkArea();
    SortWithMap(records);
    if (terminal && !console::StartTerminal()) _exit(2);
    OpenWorkArea();
    double t = SortWithMap(records);
    if (terminal) console::StopTerminal();
    if (write(times[1], &t, sizeof t) != sizeof t) _exit(3);
    _exit(0);
  }
  close(times[1]);
  bytes = 0;
  char buf[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) break;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    bytes += static_cast<size_t>(n);
  }
  double t = 0;
  if (read(times[0], &t, sizeof t) != sizeof t) t = 0;
  close(times[0]);
  close(fd);
  waitpid(pid, nullptr, 0);
  return t;
}

void Run(benchmark::State& state, bool terminal, double& mean, double* meanBytes) {
  double sum = 0, bytes = 0;
  for (auto _ : state) {
    size_t out = 0;
    double t = ChildRun(terminal, out);
    if (t <= 0) {
      state.SkipWithError("the run in a child failed");
      return;
    }
    state.SetIterationTime(t);
    sum += t;
    bytes += static_cast<double>(out);
  }
  mean = sum / static_cast<double>(state.iterations());
  if (meanBytes) {
    *meanBytes = bytes / static_cast<double>(state.iterations());
    state.counters["terminal_bytes"] = *meanBytes;
  }
}

void BM_SortMapHeadless(benchmark::State& state) { Run(state, false, g_headless, nullptr); }
void BM_SortMapTerminal(benchmark::State& state) { Run(state, true, g_terminal, &g_bytes); }

BENCHMARK(BM_SortMapHeadless)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortMapTerminal)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (g_headless > 0 && g_terminal > 0)
    std::printf("sort with its map, terminal / headless: %.2f (target <= 1.5), %.0f bytes to the terminal\n",
                g_terminal / g_headless, g_bytes);
  benchmark::Shutdown();
  return 0;
}
