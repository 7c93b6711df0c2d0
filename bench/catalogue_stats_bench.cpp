// The statistics report (Alt S) over 20,000 records, headless, against the
// floor of reading the catalogue once.
//
// BM_Statistics/N runs the whole command: the tally, HP_STAT.PRN written and
// shown page by page on a 50-line screen, every wait answered.
// BM_ReadFloor/N opens RU_Zedov and reads it in one piece. Target:
// Statistics(20000) / Floor(20000) at most 3; the ratio is printed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "catalogue/commands.h"
#include "catalogue/record.h"
#include "dos/dos.h"
#include "screen/console/console.h"
#include "screen/console/cp437.h"
#include "screen/console/headless.h"
#include "screen/settings.h"
#include "screen/text.h"
#include "screen/window.h"

namespace fs = std::filesystem;

namespace {

fs::path BenchRoot() { return fs::temp_directory_path() / ("vorlane-stats-bench-" + std::to_string(getpid())); }

// A catalogue as a collection grows: 40 folders, 300 authors (a tenth of
// the records without one), the usual ratings, one library in twenty.
void MakeCatalogue(int n) {
  static const char* kRatings[] = {"\0\0", "AB", "B\0", "TB", "E!"};
  std::mt19937 rng(static_cast<unsigned>(n));
  std::string bytes;
  for (int i = 0; i < n; ++i) {
    BibleRecord r;
    std::memset(&r, 0, sizeof r);
    char text[16];
    PadChar = 0;
    std::snprintf(text, sizeof text, "P%05d.ASC", i);
    SetFieldText(r.Name, PadRight(text, 12));
    std::snprintf(text, sizeof text, "CAT%02u", static_cast<unsigned>(rng() % 40));
    SetFieldText(r.Catalogue, PadRight(text, 8));
    if (rng() % 10 != 0) std::snprintf(text, sizeof text, "AUT%03u", static_cast<unsigned>(rng() % 300));
    else text[0] = 0;
    SetFieldText(r.Author, PadRight(text, 8));
    SetFieldText(r.Rating, std::string(kRatings[rng() % 5], 2));
    bool library = rng() % 20 == 0;
    SetFieldText(r.Id, library ? "LIB" : "NEW");
    SetFieldText(r.State, std::string(library ? "BIN\0" : "ASC\0", 4));
    SetFieldText(r.Comment, std::string(192, '\0'));
    r.Size = static_cast<int32_t>(rng() % 60000);
    uint32_t date = (rng() % 30) << 9 | (1 + rng() % 12) << 5 | (1 + rng() % 28);
    r.Date = date << 16;
    bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  std::ofstream out(BenchRoot() / ("RU_Zedov"), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Setup(int n) {
  static int made = 0;
  if (made == 0) {
    fs::create_directories(BenchRoot());
    setenv("VORLANE_DRIVE_D", BenchRoot().c_str(), 1);
    dos::InitDrives();
    ResetAppSettings();
    AppSettings.StartFolder = "D:";
    AppSettings.ScreenLines = 50;
    console::headless::Install(50);
    ResetWindows();
    OpenWindow(kWorkSlot, 27, 10, 79, 49, console::Cp("\x11 HP48 VORLANE \x10"), 0, 0x1F, 0x17);
  }
  if (made != n) MakeCatalogue(n);
  made = n;
}

std::map<std::string, double> g_times;

void BM_Statistics(benchmark::State& state) {
  Setup(static_cast<int>(state.range(0)));
  auto* hc = static_cast<console::headless::HeadlessConsole*>(console::CurrentBackend());
  std::string keys;
  for (int i = 0; i < 400; ++i) keys += "x ";
  const std::vector<uint16_t> words = console::headless::ParseKeys(keys);
  for (auto _ : state) {
    state.PauseTiming();
    hc->KeyWords(words);
    state.ResumeTiming();
    WriteStatistics();
    state.PauseTiming();
    console::FlushKeyboard();
    hc->KeyWords({});
    while (hc->KeysLeft() > 0) console::ReadKey();
    state.ResumeTiming();
  }
}

void BM_ReadFloor(benchmark::State& state) {
  Setup(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    OpenBible bible;
    OpenCatalogue(bible);
    std::vector<BibleRecord> records(bible.Count);
    uint32_t done = 0;
    dos::Seek(bible.F, 0);
    dos::Read(bible.F, records.data(), bible.Count, done);
    benchmark::DoNotOptimize(records.data());
    dos::Close(bible.F);
  }
}

BENCHMARK(BM_Statistics)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFloor)->Arg(20000)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) g_times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (g_times.count("BM_Statistics/20000") && g_times.count("BM_ReadFloor/20000"))
    std::printf("statistics / read floor at 20000: %.2f (target <= 3)\n",
                g_times["BM_Statistics/20000"] / g_times["BM_ReadFloor/20000"]);
  std::error_code ec;
  fs::remove_all(BenchRoot(), ec);
  benchmark::Shutdown();
  return 0;
}
