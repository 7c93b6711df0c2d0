// What drawing on a real terminal adds to the catalogue commands that draw
// as they work: the sort with its map (T) and the search with its counter
// (R), each run headless and on the terminal backend over the same 20,000
// records, and the update (Alt M) with the tree lines scrolling through the
// work area, over the same generated tree.
//
//   BM_SortHeadless/N, BM_SortTerminal/N      menu keys N D Enter, the map,
//                                             the sort, the replacement, the wait
//   BM_SearchHeadless/N, BM_SearchTerminal/N  FindMatchingRecords on an author
//   BM_UpdateFloor/N                          the plain C walk of the tree (bench/floors),
//                                             10 bytes of every file read
//   BM_UpdateHeadless/N, BM_UpdateTerminal/N  Alt M, both questions answered O
//
// Targets: SortTerminal / SortHeadless at most 1.5; the search's counter
// costs next to nothing (SearchTerminal / SearchHeadless); UpdateTerminal /
// UpdateFloor at most 2, as headless.
//
// The whole program runs on a pseudo-terminal of 80 x 25 that this program
// opens for itself: it starts itself again as the child of the terminal,
// reads everything the terminal receives (and counts it), and prints the
// child's report when it ends. The terminal backend is the program's own
// (ncursesw); keys are given to it as the headless console gives them,
// whenever the command waits for one.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_catalogue.h"
#include "bench/bench_support.h"
#include "bench/floors/tree_walk.h"
#include "catalogue/browser_state.h"
#include "catalogue/commands.h"
#include "catalogue/editor.h"
#include "catalogue/record.h"
#include "catalogue/scan.h"
#include "catalogue/sort.h"
#include "dos/dos.h"
#include "console/console.h"
#include "base/cp437.h"
#include "console/headless/headless.h"
#include "console/terminal/terminal.h"
#include "screen/settings.h"
#include "screen/text.h"
#include "screen/window.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kChildVariable = "VORLANE_BENCH_ON_PTY";
constexpr const char* kReportVariable = "VORLANE_BENCH_REPORT";

fs::path Root() { return fs::temp_directory_path() / ("vorlane-term-bench-" + std::to_string(getppid())); }

// The terminal backend with scripted keys: a wait for a key gets the next
// key of the script (Escape once it ran out); everything else is the
// terminal's.
class ScriptedTerminal : public console::Backend {
 public:
  console::Backend* Inner = nullptr;
  std::deque<uint16_t> Script;

  void Present() override { Inner->Present(); }
  void PollInput(int timeoutMs, bool blocking) override {
    if (!blocking) return Inner->PollInput(timeoutMs, false);
    uint16_t word = console::key::Word(0x01, 27);
    if (!Script.empty()) {
      word = Script.front();
      Script.pop_front();
    }
    console::PushKey(word);
  }
  void DiscardInput() override { Inner->DiscardInput(); }
  void Tone(int hz) override { Inner->Tone(hz); }
  void Bell() override { Inner->Bell(); }
  void Sleep(int ms) override { Inner->Sleep(ms); }
  console::TimeOfDay Now() override { return Inner->Now(); }
  void ModeChanged(int rows) override { Inner->ModeChanged(rows); }
};

console::headless::HeadlessConsole* Headless = nullptr;
ScriptedTerminal Terminal;

void OpenWorkWindow() {
  ResetWindows();
  OpenWindow(kWorkSlot, 27, 10, 79, 24, base::Cp("\x11 HP48 VORLANE \x10"), 0, 0x1F, 0x17);
  CompactLayout = 1;
}

void UseHeadless() {
  if (!Headless) {
    Headless = &bench::UseDriveD(Root(), 25);
    Headless->RealTime = true;  // the same waits as on the terminal
    CompactLayout = 1;
  }
  if (console::CurrentBackend() != Headless) console::SetBackend(Headless);
}

bool UseTerminal() {
  UseHeadless();
  if (!Terminal.Inner) {
    if (!console::StartTerminal()) return false;
    Terminal.Inner = console::CurrentBackend();
    OpenWorkWindow();
  }
  console::SetBackend(&Terminal);
  return true;
}

void Keys(bool terminal, const char* script) {
  std::vector<uint16_t> words = console::headless::ParseKeys(script);
  if (terminal)
    Terminal.Script.assign(words.begin(), words.end());
  else
    Headless->KeyWords(words);
}

// The sort and the search work on the catalogue of drive D.
void UseDriveD() {
  AppSettings.StartFolder = "D:";
  OpenWorkWindow();
}

void PutCatalogue(int n) {
  static std::map<int, std::string> made;
  auto it = made.find(n);
  if (it == made.end()) it = made.emplace(n, bench::CatalogueBytes(n)).first;
  bench::WriteCatalogue(Root(), it->second);
}

void Sort(benchmark::State& state, bool terminal) {
  if (terminal ? !UseTerminal() : (UseHeadless(), false)) return state.SkipWithError("no terminal");
  UseDriveD();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    PutCatalogue(n);
    OpenBible bible;
    OpenCatalogue(bible);
    RecordCount = bible.Count;
    Keys(terminal, "N D Enter Space");
    state.ResumeTiming();
    SortCatalogue(bible);
    state.PauseTiming();
    dos::Close(bible.F);
    state.ResumeTiming();
  }
}

void Search(benchmark::State& state, bool terminal) {
  if (terminal ? !UseTerminal() : (UseHeadless(), false)) return state.SkipWithError("no terminal");
  UseDriveD();
  const int n = static_cast<int>(state.range(0));
  PutCatalogue(n);
  OpenBible bible;
  if (!OpenCatalogue(bible) || bible.Count != static_cast<uint32_t>(n))
    return state.SkipWithError("catalogue not opened");
  SearchCriteria = SearchCriteriaRecord{};
  SearchCriteria.Author = "AUT007";
  for (auto _ : state) {
    FindMatchingRecords(bible, bible.Count);
    console::Flush();  // what was drawn reaches the terminal
  }
  if (HitList.empty()) state.SkipWithError("nothing found");
  dos::Close(bible.F);
}

// The update's tree (bench::MakeUpdateTree) as drive C: C:\HP48 the tree
// and C:\VORLANE the program's folder.
fs::path DriveC() { return Root() / "C"; }

const std::string& UpdateTree(int files) {
  static std::map<int, std::string> made;
  auto it = made.find(files);
  if (it != made.end()) return it->second;
  fs::remove_all(DriveC());
  std::string catalogue = bench::MakeUpdateTree(DriveC(), files);
  made.clear();
  return made.emplace(files, std::move(catalogue)).first->second;
}

// The update works from C:\HP48 with its catalogue in C:\VORLANE; the sort
// and the search go back to D: afterwards.
void UseDriveC() {
  setenv("VORLANE_DRIVE_C", DriveC().c_str(), 1);
  dos::InitDrives();
  AppSettings.StartFolder = "C:\\VORLANE";
  AppSettings.CurrentFolder = "C:\\HP48";
  OpenWorkWindow();
}

void BM_UpdateFloor(benchmark::State& state) {
  UseHeadless();
  const int n = static_cast<int>(state.range(0));
  UpdateTree(n);
  const std::string root = (DriveC() / "HP48").string();
  int found = 0;
  for (auto _ : state) {
    found = floor_tree_walk(root.c_str());
    benchmark::DoNotOptimize(found);
  }
  if (found != n) state.SkipWithError("wrong number of HP48 files");
}

void Update(benchmark::State& state, bool terminal) {
  if (terminal ? !UseTerminal() : (UseHeadless(), false)) return state.SkipWithError("no terminal");
  const int n = static_cast<int>(state.range(0));
  const std::string& catalogue = UpdateTree(n);
  UseDriveC();
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(DriveC() / "VORLANE" / "RU_Zedov", std::ios::binary | std::ios::trunc)
        .write(catalogue.data(), static_cast<std::streamsize>(catalogue.size()));
    console::FlushKeyboard();
    Keys(terminal, "O O Enter");
    state.ResumeTiming();
    UpdateBible();
  }
  OpenBible bible;
  if (!OpenCatalogue(bible) || bible.Count != static_cast<uint32_t>(n * 3 / 2))
    state.SkipWithError("wrong record count");
  dos::Close(bible.F);
}

void BM_UpdateHeadless(benchmark::State& state) { Update(state, false); }
void BM_UpdateTerminal(benchmark::State& state) { Update(state, true); }

void BM_SortHeadless(benchmark::State& state) { Sort(state, false); }
void BM_SearchHeadless(benchmark::State& state) { Search(state, false); }
void BM_SortTerminal(benchmark::State& state) { Sort(state, true); }
void BM_SearchTerminal(benchmark::State& state) { Search(state, true); }

// Headless first: the terminal, once started, stays for the rest of the run.
// The update's floor and its headless run right before the terminal one, so
// that all three meet the same caches.
BENCHMARK(BM_UpdateFloor)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_UpdateHeadless)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SortHeadless)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_SearchHeadless)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_SortTerminal)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_SearchTerminal)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_UpdateTerminal)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The child: the benchmarks, the report into the file the parent names.
int RunOnTerminal(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::ofstream report(std::getenv(kReportVariable));
  benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
  reporter.SetOutputStream(&report);
  reporter.SetErrorStream(&report);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  console::StopTerminal();
  std::error_code ec;
  fs::remove_all(Root(), ec);
  return 0;
}

// The parent: a pseudo-terminal of 80 x 25 for the child, drained until
// the child ends.
int RunUnderPty(char** argv) {
  std::string report =
      (fs::temp_directory_path() / ("vorlane-term-bench-" + std::to_string(getpid()) + ".txt")).string();
  setenv(kChildVariable, "1", 1);
  setenv(kReportVariable, report.c_str(), 1);
  setenv("TERM", "xterm-256color", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  int fd = -1;
  pid_t pid = bench::ForkOnTerminal(fd);
  if (pid < 0) {
    std::perror("forkpty");
    return 1;
  }
  if (pid == 0) {
    execv("/proc/self/exe", argv);
    _exit(127);
  }
  char buf[65536];
  size_t drawn = 0;
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      drawn += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EIO: the child closed its terminal
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(fd);
  std::ifstream in(report);
  std::cout << in.rdbuf();
  std::cout << "bytes the terminal received: " << drawn << "\n";
  std::remove(report.c_str());
  std::error_code ec;
  fs::remove_all(fs::temp_directory_path() / ("vorlane-term-bench-" + std::to_string(getpid())), ec);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv(kChildVariable)) return RunOnTerminal(argc, argv);
  return RunUnderPty(argv);
}
