// The details of a 100 KB HP48 object (what Alt I shows: the file read,
// the object walked, its BYTES checksum and a library's own CRC computed),
// against the floor of reading the file once through the same DOS layer.
//
// Arg 0 is a library of 100 KB (length-prefixed: two CRCs over its body),
// arg 1 a program of 100 KB made of small elements (ROM pointers, reals,
// strings), the walk's worst case. Target: Details / ReadFile at most 3.
//
// Alt V over the same program (the file read, the window opened on a
// headless screen of 50 lines with the rows it shows, closed by Esc),
// target at most 3 times the read; beside it, End (every row read, the
// last page shown), reported.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "bench/bench_support.h"
#include "catalogue/object_view.h"
#include "console/headless/headless.h"
#include "dos/dos.h"
#include "hp48/object.h"
#include "screen/settings.h"
#include "screen/window.h"
#include "transfer/object_check.h"

namespace fs = std::filesystem;

namespace {

fs::path Root() { return fs::temp_directory_path() / ("vorlane-hp48-bench-" + std::to_string(getpid())); }

// Nibbles in memory order, packed low nibble first after the header.
std::string Pack(const std::vector<uint8_t>& n) {
  std::string out = "HPHP48-R";
  for (size_t i = 0; i < n.size(); i += 2)
    out.push_back(static_cast<char>(n[i] | (i + 1 < n.size() ? n[i + 1] : 0) << 4));
  return out;
}

void PutField(std::vector<uint8_t>& n, uint32_t v, int k) {
  for (int i = 0; i < k; ++i) n.push_back(static_cast<uint8_t>((v >> (4 * i)) & 0xF));
}

constexpr size_t kNibbles = 200 * 1024;  // 100 KB

std::string Library() {
  std::vector<uint8_t> n;
  PutField(n, 0x02B40, 5);
  PutField(n, static_cast<uint32_t>(kNibbles - 5), 5);
  PutField(n, 5, 2);
  for (char c : std::string("BENCH")) PutField(n, static_cast<uint8_t>(c), 2);
  PutField(n, 5, 2);
  PutField(n, 1234, 3);
  uint32_t x = 48;
  while (n.size() < kNibbles - 4) {
    x = x * 1103515245u + 12345u;
    n.push_back(static_cast<uint8_t>((x >> 16) & 0xF));
  }
  PutField(n, hp48::CrcOfNibbles(n.data() + 5, n.size() - 5), 4);
  return Pack(n);
}

std::string Program() {
  std::vector<uint8_t> n;
  PutField(n, 0x02D9D, 5);
  while (n.size() < kNibbles - 60) {
    PutField(n, 0x1A2B3, 5);  // three ROM pointers
    PutField(n, 0x4C5D6, 5);
    PutField(n, 0x7E8F9, 5);
    PutField(n, 0x02933, 5);  // a real
    PutField(n, 0x31415926, 8);
    PutField(n, 0x00000050, 8);
    PutField(n, 0x02A2C, 5);  // "HELLO"
    PutField(n, 15, 5);
    for (char c : std::string("HELLO")) PutField(n, static_cast<uint8_t>(c), 2);
  }
  PutField(n, 0x0312B, 5);
  return Pack(n);
}

std::string Setup(int kind) {
  static bool made = false;
  if (!made) {
    fs::create_directories(Root());
    setenv("VORLANE_DRIVE_D", Root().c_str(), 1);
    dos::InitDrives();
    std::ofstream(Root() / "LIB.LIB", std::ios::binary) << Library();
    std::ofstream(Root() / "PRG.HP", std::ios::binary) << Program();
    made = true;
  }
  return kind == 0 ? "D:\\LIB.LIB" : "D:\\PRG.HP";
}

void BM_ReadFile(benchmark::State& state) {
  const std::string path = Setup(static_cast<int>(state.range(0)));
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    dos::File f;
    uint32_t size = 0, done = 0;
    if (dos::Open(f, path, dos::Mode::Read) != dos::Ok || dos::FileSize(f, size) != dos::Ok)
      return state.SkipWithError("file not opened");
    bytes.resize(size);
    dos::Read(f, bytes.data(), size, done);
    dos::Close(f);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_Details(benchmark::State& state) {
  const std::string path = Setup(static_cast<int>(state.range(0)));
  hp48::ObjectReport r;
  for (auto _ : state) {
    bool found = false;
    r = ExamineDosFile(path, found);
    std::vector<std::string> lines = hp48::DetailLines(r);
    benchmark::DoNotOptimize(lines.data());
  }
  const bool whole = state.range(0) == 0 ? r.Nibbles == kNibbles : r.Nibbles + 100 > kNibbles;
  if (!r.Sized || r.Damaged() || !whole) state.SkipWithError(("unexpected report: " + hp48::DamageText(r)).c_str());
  state.counters["nibbles"] = static_cast<double>(r.Nibbles);
}

// Arg 0: opened and closed; arg 1: End pressed before Esc.
void BM_View(benchmark::State& state) {
  const std::string path = Setup(1);
  ResetAppSettings();
  AppSettings.ScreenLines = 50;
  auto& hc = console::headless::Install(50);
  ResetWindows();
  OpenWindow(kWorkSlot, 27, 10, 79, 49, base::Cp(" HP48 VORLANE "), 0, 0x1F, 0x17);
  const bool end = state.range(0) == 1;
  // Once untimed, the window left open when the keys run out: what it shows.
  hc.Keys(end ? "End" : "");
  try {
    ShowObjectView(path, "PRG.HP");
  } catch (const console::headless::ScriptExhausted&) {
  }
  // Opened: the program's row first; after End: the rows counted on the first row.
  const bool shown = end ? hc.TextAt(29, 11, 49).find("/") != std::string::npos : hc.TextAt(29, 12, 9) == "Programme";
  if (!shown) return state.SkipWithError(("unexpected window: " + hc.Dump()).c_str());
  ResetWindows();
  OpenWindow(kWorkSlot, 27, 10, 79, 49, base::Cp(" HP48 VORLANE "), 0, 0x1F, 0x17);
  for (auto _ : state) {
    hc.Keys(end ? "End Esc" : "Esc");
    ShowObjectView(path, "PRG.HP");
  }
}

BENCHMARK(BM_ReadFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Details)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_View)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) { return bench::RunThenRemove(argc, argv, Root()); }
