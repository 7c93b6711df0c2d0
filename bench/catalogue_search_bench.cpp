// The R command's search and the browser's moves over 20,000 records,
// headless, against the floor of reading the catalogue in one piece.
//
// BM_Search/N is the search proper (FindMatchingRecords: every record read,
// matched against an author criterion, the counter drawn as it goes).
// BM_BrowserMoves/N reads the records the browser shows for N - 1 moves Up
// from the first record to the last and N - 1 moves Down back (the record
// of each move read with ReadBibleRecord, as the browser does);
// BM_BrowserKeys/N runs the browser itself over the same moves, the form
// drawn for each. Floors: BM_ReadFloor/N opens RU_Zedov and reads it in one
// piece; BM_ReadOnce/N reads records 1..N with ReadBibleRecord, and
// BM_ReadOnceUnbuffered/N the same with the catalogue's read buffer taken
// away (one system call per record). Target: Search(20000) /
// ReadFloor(20000) at most 3.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_catalogue.h"
#include "bench/bench_support.h"
#include "catalogue/browser_state.h"
#include "catalogue/commands.h"
#include "catalogue/editor.h"
#include "catalogue/record.h"
#include "console/console.h"
#include "console/headless/headless.h"
#include "dos/dos.h"

namespace fs = std::filesystem;

namespace {

fs::path Root() { return fs::temp_directory_path() / ("vorlane-search-bench-" + std::to_string(getpid())); }

console::headless::HeadlessConsole* Screen = nullptr;

void Setup(int n) {
  static int made = 0;
  if (made == 0) {
    Screen = &bench::UseDriveD(Root(), 25);
    CompactLayout = 1;
  }
  if (made != n) bench::WriteCatalogue(Root(), bench::CatalogueBytes(n));
  made = n;
}

void BM_Search(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Setup(n);
  OpenBible bible;
  if (!OpenCatalogue(bible) || bible.Count != static_cast<uint32_t>(n))
    return state.SkipWithError("catalogue not opened");
  SearchCriteria = SearchCriteriaRecord{};
  SearchCriteria.Author = "AUT007";
  for (auto _ : state) FindMatchingRecords(bible, bible.Count);
  if (HitList.empty() || HitList.size() >= 3999) state.SkipWithError("unexpected number of hits");
  state.counters["hits"] = static_cast<double>(HitList.size());
  dos::Close(bible.F);
}

void BM_BrowserMoves(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Setup(n);
  OpenBible bible;
  if (!OpenCatalogue(bible) || bible.Count != static_cast<uint32_t>(n))
    return state.SkipWithError("catalogue not opened");
  for (auto _ : state) {
    for (uint32_t j = 1; j <= bible.Count; ++j) ReadBibleRecord(bible.F, j);
    for (uint32_t j = bible.Count; j >= 1; --j) ReadBibleRecord(bible.F, j);
    benchmark::DoNotOptimize(CurrentRecord);
  }
  dos::Close(bible.F);
}

void BM_BrowserKeys(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Setup(n);
  std::vector<uint16_t> keys;
  const uint16_t up = console::headless::ParseKeys("Up")[0], down = console::headless::ParseKeys("Down")[0];
  keys.insert(keys.end(), static_cast<size_t>(n - 1), up);
  keys.insert(keys.end(), static_cast<size_t>(n - 1), down);
  keys.push_back(console::headless::ParseKeys("Esc")[0]);
  for (auto _ : state) {
    state.PauseTiming();
    Screen->KeyWords(keys);
    state.ResumeTiming();
    EditBible();
  }
  if (Screen->KeysLeft() != 0) state.SkipWithError("the browser did not take every key");
}

void BM_ReadFloor(benchmark::State& state) {
  Setup(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(bench::ReadCatalogueInOnePiece());
  }
}

void ReadOnce(benchmark::State& state, bool buffered) {
  const int n = static_cast<int>(state.range(0));
  Setup(n);
  OpenBible bible;
  if (!OpenCatalogue(bible) || bible.Count != static_cast<uint32_t>(n))
    return state.SkipWithError("catalogue not opened");
  if (!buffered) dos::SetReadBuffer(bible.F, 0);
  for (auto _ : state) {
    for (uint32_t j = 1; j <= bible.Count; ++j) ReadBibleRecord(bible.F, j);
    benchmark::DoNotOptimize(CurrentRecord);
  }
  dos::Close(bible.F);
}
void BM_ReadOnce(benchmark::State& state) { ReadOnce(state, true); }
void BM_ReadOnceUnbuffered(benchmark::State& state) { ReadOnce(state, false); }

BENCHMARK(BM_ReadFloor)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ReadOnce)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ReadOnceUnbuffered)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Search)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BrowserMoves)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_BrowserKeys)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunThenRemove(argc, argv, Root(),
                              {{"BM_Search/20000/repeats:5", "BM_ReadFloor/20000/repeats:5",
                                "search / read in one piece at 20000", " (target <= 3)"},
                               {"BM_BrowserMoves/20000/repeats:3", "BM_ReadFloor/20000/repeats:5",
                                "browser's moves, records read / read in one piece"}});
}
