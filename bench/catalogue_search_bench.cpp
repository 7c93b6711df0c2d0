// The R command's search over 20,000 records, headless, against the floor of
// reading the catalogue once, record by record.
//
// BM_Search/N is the search proper (FindMatchingRecords: every record read,
// matched against an author criterion, the counter drawn for each);
// BM_ReadOnce/N reads records 1..N through the same record reader and
// nothing else. Target: Search(20000) / ReadOnce(20000) at most 3.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "bench/bench_catalogue.h"
#include "bench/bench_support.h"
#include "catalogue/browser_state.h"
#include "catalogue/editor.h"
#include "catalogue/record.h"
#include "dos/dos.h"
#include "console/console.h"
#include "base/cp437.h"
#include "console/headless.h"
#include "screen/settings.h"
#include "screen/window.h"

namespace fs = std::filesystem;

namespace {

fs::path Root() { return fs::temp_directory_path() / ("vorlane-search-bench-" + std::to_string(getpid())); }

void Setup(int n) {
  static int made = 0;
  if (made == 0) {
    bench::UseDriveD(Root(), 25);
    CompactLayout = 1;
  }
  if (made != n) bench::WriteCatalogue(Root(), bench::CatalogueBytes(n));
  made = n;
}

void BM_Search(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Setup(n);
  OpenBible bible;
  if (!OpenCatalogue(bible) || bible.Count != n) return state.SkipWithError("catalogue not opened");
  SearchCriteria = SearchCriteriaRecord{};
  SearchCriteria.Author = "AUT007";
  for (auto _ : state) FindMatchingRecords(bible, bible.Count);
  if (HitList.empty() || HitList.size() >= 3999) state.SkipWithError("unexpected number of hits");
  state.counters["hits"] = static_cast<double>(HitList.size());
  dos::Close(bible.F);
}

void BM_ReadOnce(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Setup(n);
  OpenBible bible;
  if (!OpenCatalogue(bible) || bible.Count != n) return state.SkipWithError("catalogue not opened");
  for (auto _ : state) {
    for (uint32_t j = 1; j <= bible.Count; ++j) ReadBibleRecord(bible.F, j);
    benchmark::DoNotOptimize(CurrentRecord);
  }
  dos::Close(bible.F);
}

BENCHMARK(BM_ReadOnce)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Search)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(Root(), ec);
  return 0;
}
