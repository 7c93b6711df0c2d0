// The T command's sort of 20,000 records by Name then Date, headless, against
// the floor of any reordering: reading the catalogue once and writing it
// once through the same atomic replacement.
//
// BM_Sort/N runs the whole command (menu keys N D Enter, the map drawn, the
// sort, the replacement, the final wait) on a shuffled catalogue of N
// records; BM_ReadWriteFloor/N reads the same catalogue in one piece and
// replaces it. Targets: Sort(20000) / Floor(20000) at most 3, and
// Sort(20000) / Sort(10000) at most 2.3. The ratios are printed at the end.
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

#include "bench/bench_support.h"
#include "catalogue/browser_state.h"
#include "catalogue/record.h"
#include "catalogue/sort.h"
#include "dos/dos.h"
#include "console/console.h"
#include "base/cp437.h"
#include "console/headless/headless.h"
#include "screen/settings.h"
#include "screen/text.h"
#include "screen/window.h"

namespace fs = std::filesystem;

namespace {

fs::path BenchRoot() { return fs::temp_directory_path() / ("vorlane-sort-bench-" + std::to_string(getpid())); }

// N records with names drawn from a small set (so the date decides often),
// in random order.
const std::string& CatalogueBytes(int n) {
  static std::map<int, std::string> made;
  auto it = made.find(n);
  if (it != made.end()) return it->second;
  std::mt19937 rng(static_cast<unsigned>(n));
  std::string bytes;
  for (int i = 0; i < n; ++i) {
    BibleRecord r;
    std::memset(&r, 0, sizeof r);
    char name[16];
    std::snprintf(name, sizeof name, "P%05u.ASC", static_cast<unsigned>(rng() % (n / 4 + 1)));
    PadChar = 0;
    SetFieldText(r.Name, PadRight(name, 12));
    SetFieldText(r.Catalogue, PadRight("JEUX", 8));
    SetFieldText(r.Author, std::string(8, '\0'));
    SetFieldText(r.Rating, std::string(2, '\0'));
    SetFieldText(r.Id, "NEW");
    SetFieldText(r.State, std::string("ASC\0", 4));
    SetFieldText(r.Comment, std::string(192, '\0'));
    r.Size = static_cast<int32_t>(rng() % 100000);
    uint32_t date = (rng() % 30) << 9 | (1 + rng() % 12) << 5 | (1 + rng() % 28);
    r.Date = date << 16;
    bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  return made.emplace(n, std::move(bytes)).first->second;
}

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::UseDriveD(BenchRoot(), 25);
  CompactLayout = 1;
}

void PutCatalogue(int n) {
  const std::string& bytes = CatalogueBytes(n);
  std::ofstream out(BenchRoot() / "RU_Zedov", std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void BM_Sort(benchmark::State& state) {
  Setup();
  const int n = static_cast<int>(state.range(0));
  auto* hc = static_cast<console::headless::HeadlessConsole*>(console::CurrentBackend());
  for (auto _ : state) {
    state.PauseTiming();
    PutCatalogue(n);
    OpenBible bible;
    OpenCatalogue(bible);
    RecordCount = bible.Count;
    hc->Keys("N D Enter Space");
    state.ResumeTiming();
    SortCatalogue(bible);
    dos::Close(bible.F);
  }
  state.counters["records"] = n;
}

void BM_ReadWriteFloor(benchmark::State& state) {
  Setup();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    PutCatalogue(n);
    state.ResumeTiming();
    OpenBible bible;
    OpenCatalogue(bible);
    std::vector<BibleRecord> records(bible.Count);
    uint32_t done = 0;
    dos::Seek(bible.F, 0);
    dos::Read(bible.F, records.data(), bible.Count, done);
    ReplaceCatalogue(bible, records);
    dos::Close(bible.F);
  }
}

BENCHMARK(BM_Sort)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWriteFloor)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunThenRemove(argc, argv, BenchRoot(),
                              {{"BM_Sort/20000", "BM_ReadWriteFloor/20000", "sort / floor at 20000", " (target <= 3)"},
                               {"BM_Sort/20000", "BM_Sort/10000", "sort 20000 / sort 10000", " (target <= 2.3)"}});
}
