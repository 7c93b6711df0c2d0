// Alt G over the calculator's 131 x 64 picture (1,106 bytes and the
// transfer's padding): the file read through the DOS layer, the object
// checked as a GROB, the window opened over the whole screen (headless, 25
// lines), the picture drawn, Esc read and the screen given back. Floor:
// the file read once in one piece with open(2) and read(2). Target:
// Picture / ReadFloor at most 3. BM_ReadDos reads it once through an open
// DOS file (Open, FileSize, Read), for comparison.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "catalogue/picture_file.h"
#include "catalogue/picture_window.h"
#include "console/console.h"
#include "dos/dos.h"

namespace fs = std::filesystem;

namespace {

fs::path Root() { return fs::temp_directory_path() / ("vorlane-picture-bench-" + std::to_string(getpid())); }

std::string Fixture() {
  std::ifstream f(fs::path(VORLANE_SOURCE_DIR) / "tests/fixtures/objects/PICT.HP", std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void Setup() {
  static bool made = false;
  if (made) return;
  bench::UseDriveD(Root(), 25);
  std::ofstream(Root() / "PICT.HP", std::ios::binary) << Fixture();
  made = true;
}

void BM_ReadFloor(benchmark::State& state) {
  Setup();
  const std::string path = (Root() / "PICT.HP").string();
  std::vector<char> bytes(64 * 1024);
  ssize_t got = 0;
  for (auto _ : state) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    got = read(fd, bytes.data(), bytes.size());
    close(fd);
    benchmark::DoNotOptimize(bytes.data());
  }
  if (got != 1152) state.SkipWithError("the picture file was not read");
}

void BM_ReadDos(benchmark::State& state) {
  Setup();
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    dos::File f;
    uint32_t size = 0, done = 0;
    if (dos::Open(f, "D:\\PICT.HP", dos::Mode::Read) != dos::Ok || dos::FileSize(f, size) != dos::Ok)
      return state.SkipWithError("file not opened");
    bytes.resize(size);
    dos::Read(f, bytes.data(), size, done);
    dos::Close(f);
    benchmark::DoNotOptimize(bytes.data());
  }
}

void BM_Load(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    Picture p;
    std::vector<std::string> why;
    benchmark::DoNotOptimize(LoadPicture("D:\\", "PICT.HP", p, why));
  }
}

void BM_Picture(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    console::PushKey(console::key::Word(0x01, 27));  // Esc
    benchmark::DoNotOptimize(ShowPicture("D:\\", "PICT.HP"));
  }
  // The window was there: its title is gone again, the picture was drawn.
  if (console::KeyPressed()) state.SkipWithError("the window did not read its key");
}

BENCHMARK(BM_ReadFloor)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_ReadDos)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Load)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Picture)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) { return bench::RunThenRemove(argc, argv, Root()); }
