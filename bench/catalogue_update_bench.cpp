// The catalogue update (Alt M) against the floor of any scan of the same tree.
//
// A generated tree of N HP48 files in N/20 folders among N other files, with
// a catalogue of N records of which half match files of the tree. BM_Update
// runs the whole update headless, from Alt M to the final wait (both
// questions answered O, so the missing half is listed too). BM_Baseline walks
// the same tree through the DOS layer and reads the first 10 bytes of every
// file. The targets: update / baseline at most 2 for N = 10000, and
// update(20000) / update(10000) at most 2.2 (linear growth). The ratios are
// printed after the run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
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

void BM_Baseline(benchmark::State& state) {
  UseDrive(TreeOf(static_cast<int>(state.range(0))));
  int examined = 0;
  for (auto _ : state) {
    examined = bench::CountHp48Files("C:\\HP48");
    benchmark::DoNotOptimize(examined);
  }
  if (examined != state.range(0)) state.SkipWithError("wrong number of HP48 files");
}

// Each size's floor right before its update, so both meet the same caches.
BENCHMARK(BM_Baseline)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Update)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Baseline)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Update)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = reporter.Times;
  auto ratio = [&](const char* a, const char* b, double most) {
    if (!t.count(a) || !t.count(b) || t[b] <= 0) return;
    double r = t[a] / t[b];
    std::printf("%-34s / %-34s = %5.2f (at most %.1f) %s\n", a, b, r, most, r <= most ? "ok" : "TOO SLOW");
  };
  ratio("BM_Update/10000/iterations:3/real_time", "BM_Baseline/10000/iterations:3/real_time", 2.0);
  ratio("BM_Update/20000/iterations:3/real_time", "BM_Update/10000/iterations:3/real_time", 2.2);
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(BenchRoot(), ec);
  return 0;
}
