// The statistics report (Alt S) over 20,000 records, headless, against the
// floor of reading the catalogue once.
//
// BM_StatisticsTally/N reads every record and counts it, as the report
// does; BM_ReadFloor/N opens RU_Zedov and reads it in one piece. Target:
// StatisticsTally(20000) / Floor(20000) at most 3. BM_StatisticsReport/N
// adds the writing of HP_STAT.PRN, beside the floor and beside
// BM_ReadRecordsFloor/N, the catalogue read record by record with
// ReadBibleRecord as the other catalogue commands read it. BM_Statistics/N
// runs the whole command, the report also shown page by page on a 50-line
// screen with every wait answered, for the cost of the display (a wait for
// the user on every page).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_catalogue.h"
#include "bench/bench_support.h"
#include "catalogue/commands.h"
#include "catalogue/statistics.h"
#include "catalogue/record.h"
#include "dos/dos.h"
#include "console/console.h"
#include "base/cp437.h"
#include "console/headless/headless.h"
#include "screen/settings.h"
#include "screen/text.h"
#include "screen/window.h"

namespace fs = std::filesystem;

namespace {

fs::path BenchRoot() { return fs::temp_directory_path() / ("vorlane-stats-bench-" + std::to_string(getpid())); }

// A catalogue as the update builds it and its owner then edits it: the
// records of one folder follow each other (400 folders, runs of about 50),
// a third of the records given an author (300 authors) and a rating, one
// record in twenty a library.
void MakeCatalogue(int n) {
  static const char* kRatings[] = {"AB", "B\0", "TB", "E!"};
  std::mt19937 rng(static_cast<unsigned>(n));
  std::string bytes;
  unsigned folder = 0;
  for (int i = 0; i < n; ++i) {
    BibleRecord r;
    std::memset(&r, 0, sizeof r);
    char text[16];
    PadChar = 0;
    std::snprintf(text, sizeof text, "P%05d.ASC", i);
    SetFieldText(r.Name, PadRight(text, 12));
    if (rng() % 50 == 0) folder = static_cast<unsigned>(rng() % 400);
    std::snprintf(text, sizeof text, "CAT%03u", folder);
    SetFieldText(r.Catalogue, PadRight(text, 8));
    bool edited = rng() % 3 == 0;
    if (edited)
      std::snprintf(text, sizeof text, "AUT%03u", static_cast<unsigned>(rng() % 300));
    else
      text[0] = 0;
    SetFieldText(r.Author, PadRight(text, 8));
    SetFieldText(r.Rating, edited ? std::string(kRatings[rng() % 4], 2) : std::string(2, '\0'));
    bool library = rng() % 20 == 0;
    SetFieldText(r.Id, library ? "LIB" : "NEW");
    SetFieldText(r.State, std::string(library ? "BIN\0" : "ASC\0", 4));
    SetFieldText(r.Comment, std::string(192, '\0'));
    r.Size = static_cast<int32_t>(rng() % 60000);
    uint32_t date = (rng() % 30) << 9 | (1 + rng() % 12) << 5 | (1 + rng() % 28);
    r.Date = date << 16;
    bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  bench::WriteCatalogue(BenchRoot(), bytes);
}

void Setup(int n) {
  static int made = 0;
  if (made == 0) bench::UseDriveD(BenchRoot(), 50);
  if (made != n) MakeCatalogue(n);
  made = n;
}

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

void BM_StatisticsReport(benchmark::State& state) {
  Setup(static_cast<int>(state.range(0)));
  for (auto _ : state) WriteStatisticsReport();
}

void BM_StatisticsTally(benchmark::State& state) {
  Setup(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    OpenBible bible;
    OpenCatalogue(bible);
    TalliedCatalogue tallied = TallyCatalogue(bible);
    benchmark::DoNotOptimize(tallied.Tally.Records);
    dos::Close(bible.F);
  }
}

void BM_ReadFloor(benchmark::State& state) {
  Setup(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(bench::ReadCatalogueInOnePiece());
  }
}

void BM_ReadRecordsFloor(benchmark::State& state) {
  Setup(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    OpenBible bible;
    OpenCatalogue(bible);
    for (uint32_t j = 1; j <= bible.Count; ++j) ReadBibleRecord(bible.F, j);
    benchmark::DoNotOptimize(&CurrentRecord);
    dos::Close(bible.F);
  }
}

BENCHMARK(BM_StatisticsReport)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_StatisticsTally)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Statistics)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFloor)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ReadRecordsFloor)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunThenRemove(
      argc, argv, BenchRoot(),
      {{"BM_StatisticsTally/20000/repeats:5", "BM_ReadFloor/20000/repeats:5", "statistics tally / read floor at 20000",
        " (target <= 3)"},
       {"BM_StatisticsReport/20000/repeats:5", "BM_ReadFloor/20000/repeats:5",
        "statistics report / read floor at 20000"},
       {"BM_StatisticsReport/20000/repeats:5", "BM_ReadRecordsFloor/20000/repeats:5",
        "statistics report / record-by-record read at 20000"},
       {"BM_Statistics/20000", "BM_ReadFloor/20000/repeats:5", "whole command with the display / read floor"}});
}
