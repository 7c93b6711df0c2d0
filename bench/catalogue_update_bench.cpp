// The catalogue update (Alt M) against the floor of any scan of the same tree.
//
// A generated tree of N HP48 files in N/20 folders among N other files, with
// a catalogue of N records of which half match files of the tree. BM_Update
// runs the whole update headless, from Alt M to the final wait (both
// questions answered O, so the missing half is listed too). BM_Floor is a
// plain C walk of the same tree (bench/floors/tree_walk.c: readdir, and for
// every file openat, a read of its first 10 bytes, close), nothing of the
// program's own code; BM_DosWalk, reported beside it, walks the tree through
// the program's DOS layer (a search per folder, an open by path per file).
// The targets: update / floor at most 2 for N = 10,000 and 40,000.
//
// BM_MergeMemory/N runs the real program ($VORLANE_BINARY, or ../vorlane
// beside this benchmark) on a pseudo-terminal: Alt M over a tree of 1,000
// HP48 files merged into a catalogue of N records, both questions answered
// O; its counter peak_rss_mb is the program's peak resident memory (VmHWM)
// once the update has ended. The target: at most 24 MB whatever N.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_catalogue.h"
#include "bench/bench_support.h"
#include "bench/floors/tree_walk.h"
#include "catalogue/commands.h"
#include "catalogue/record.h"
#include "catalogue/scan.h"
#include "dos/dos.h"
#include "console/console.h"
#include "console/headless/headless.h"
#include "screen/settings.h"
#include "screen/text.h"
#include "screen/window.h"

namespace fs = std::filesystem;

namespace {

fs::path BenchRoot() { return fs::temp_directory_path() / ("vorlane-bench-" + std::to_string(getpid())); }

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One generated drive C per size: C:\HP48 (the tree) and C:\VORLANE (the
// program's files), and the catalogue's bytes to start each update from.
struct Tree {
  fs::path Drive;
  std::string Catalogue;
};

const Tree& TreeOf(int files) {
  static std::map<int, Tree> trees;
  auto it = trees.find(files);
  if (it != trees.end()) return it->second;
  Tree t;
  t.Drive = BenchRoot() / std::to_string(files);
  t.Catalogue = bench::MakeUpdateTree(t.Drive, files);
  return trees.emplace(files, std::move(t)).first->second;
}

console::headless::HeadlessConsole* Console = nullptr;

void UseDrive(const Tree& t) {
  setenv("VORLANE_DRIVE_C", t.Drive.c_str(), 1);
  dos::InitDrives();
  if (!Console) Console = &console::headless::Install(50);
  ResetWindows();
  ResetAppSettings();
  AppSettings.ScreenLines = 50;
  AppSettings.StartFolder = "C:\\VORLANE";
  AppSettings.CurrentFolder = "C:\\HP48";
  console::SetWindow(28, 11, 78, 49);
}

void BM_Update(benchmark::State& state) {
  const Tree& t = TreeOf(static_cast<int>(state.range(0)));
  UseDrive(t);
  for (auto _ : state) {
    state.PauseTiming();
    WriteFile(t.Drive / "VORLANE" / "RU_Zedov", t.Catalogue);
    console::FlushKeyboard();
    Console->Keys("O O Enter");
    state.ResumeTiming();
    UpdateBible();
  }
  OpenBible bible;
  if (!OpenCatalogue(bible) || bible.Count != state.range(0) * 3 / 2) state.SkipWithError("wrong record count");
}

void BM_Floor(benchmark::State& state) {
  const Tree& t = TreeOf(static_cast<int>(state.range(0)));
  const std::string root = (t.Drive / "HP48").string();
  int found = 0;
  for (auto _ : state) {
    found = floor_tree_walk(root.c_str());
    benchmark::DoNotOptimize(found);
  }
  if (found != state.range(0)) state.SkipWithError("wrong number of HP48 files");
}

void BM_DosWalk(benchmark::State& state) {
  UseDrive(TreeOf(static_cast<int>(state.range(0))));
  int examined = 0;
  for (auto _ : state) {
    examined = bench::CountHp48Files("C:\\HP48");
    benchmark::DoNotOptimize(examined);
  }
  if (examined != state.range(0)) state.SkipWithError("wrong number of HP48 files");
}

// Each size's floor right before its update, so both meet the same caches;
// medians of five.
#define UPDATE_ROUND(n)                                                                                      \
  BENCHMARK(BM_Floor)->Arg(n)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);  \
  BENCHMARK(BM_Update)->Arg(n)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5); \
  BENCHMARK(BM_DosWalk)->Arg(n)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)
UPDATE_ROUND(10000);
UPDATE_ROUND(40000);

// The start folder of the program with HP48.INI on the tree of 1,000 files
// and a catalogue of records records: the tree's own 1,000 (half of them
// files of the tree) and generated ones after them.
fs::path MemoryStart(int records) {
  const fs::path root = BenchRoot() / ("memory-" + std::to_string(records));
  const fs::path start = root / "START";
  std::string catalogue = bench::MakeUpdateTree(root, 1000);
  fs::create_directories(start);
  catalogue += bench::CatalogueBytes(records - 1000);
  WriteFile(start / "RU_Zedov", catalogue);
  bench::WriteIni(start, root / "HP48");
  return start;
}

void BM_MergeMemory(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const fs::path start = MemoryStart(records);
  for (auto _ : state) {
    int fd = -1;
    // The drives the headless runs mapped are not the program's.
    const pid_t pid = bench::StartProgram(start, fd, {{"VORLANE_DRIVE_C", nullptr}});
    bool shown = bench::ReadUntil(fd, "fichiers", std::chrono::seconds(60));
    bool merged = false;
    if (shown && write(fd, "\x1bm", 2) == 2 && bench::ReadUntil(fd, "(O/N)", std::chrono::seconds(120)) &&
        write(fd, "o", 1) == 1 && bench::ReadUntil(fd, "MANQUANTS", std::chrono::seconds(120)) &&
        write(fd, "o", 1) == 1)
      merged = bench::ReadUntil(fd, "fichiers dans la Bible", std::chrono::seconds(300));
    state.counters["peak_rss_mb"] = bench::PeakResidentMb(pid);
    bench::StopProgram(pid, fd);
    if (!shown) return state.SkipWithError("the main screen did not come up");
    if (!merged) return state.SkipWithError("Alt M did not end");
  }
  std::error_code ec;
  fs::remove_all(start.parent_path(), ec);
}
BENCHMARK(BM_MergeMemory)->Arg(10000)->Arg(40000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunThenRemove(argc, argv, BenchRoot()); }
