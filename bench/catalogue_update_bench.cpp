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
#include "screen/console/console.h"
#include "screen/console/headless.h"
#include "screen/settings.h"
#include "screen/text.h"
#include "screen/window.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFilesPerFolder = 20;
constexpr int kSubfolders = 25;

fs::path BenchRoot() { return fs::temp_directory_path() / ("vorlane-bench-" + std::to_string(getpid())); }

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Name(const char* format, int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, format, n);
  return buf;
}

BibleRecord Record(const std::string& name, const std::string& catalogue) {
  BibleRecord r;
  std::memset(&r, 0, sizeof r);
  SetFieldText(r.Name, PadRight(name, 12));
  SetFieldText(r.Catalogue, PadRight(catalogue, 8));
  SetFieldText(r.Author, std::string(8, '\0'));
  SetFieldText(r.Rating, std::string(2, '\0'));
  SetFieldText(r.Id, "NEW");
  SetFieldText(r.State, PadRight("BIN", 4));
  SetFieldText(r.Comment, std::string(192, '\0'));
  return r;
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
  fs::create_directories(t.Drive / "VORLANE");
  std::string object = "HPHP48-W\x9d-";
  object.resize(200, 'x');
  const std::string text(200, 't');
  std::vector<BibleRecord> records;
  int folders = files / kFilesPerFolder;
  for (int f = 0; f < folders; ++f) {
    std::string sub = Name("S%03d", f);
    fs::path dir = t.Drive / "HP48" / Name("D%02d", f / kSubfolders) / sub;
    fs::create_directories(dir);
    for (int k = 0; k < kFilesPerFolder; ++k) {
      std::string hp = Name("P%03d.BIN", k);
      WriteFile(dir / hp, object);
      WriteFile(dir / Name("T%03d.TXT", k), text);
      // Half the files are in the catalogue already; the other half of the
      // catalogue names files that are gone.
      records.push_back(k % 2 == 0 ? Record(hp, sub) : Record(Name("G%05d.BIN", f * kFilesPerFolder + k), "GONE"));
    }
  }
  t.Catalogue.assign(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(BibleRecord));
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
