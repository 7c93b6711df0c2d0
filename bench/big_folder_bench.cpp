// Entering a folder of 100,000 entries, of which the folder list shows the
// first 512. BM_EnterFolder is DrawStatusPanel on that folder with the name
// cache dropped before each run (the folder read again, its aliases given
// again, the 512 entries described); BM_PlainRead reads the same folder's
// names with opendir/readdir into a vector, which is the least any listing
// costs. BM_Program runs the real program ($VORLANE_BINARY, or ../vorlane
// beside this benchmark) on a pseudo-terminal with SET PATH on the folder
// and reports its peak resident memory (VmHWM) once the main screen is up
// (peak_rss_mb) and once Alt M has scanned the folder (alt_m_peak_rss_mb).
//
// The names are a third valid 8.3 names in capitals, a third short names in
// small letters (their capital form), a third long names that need aliases.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "base/cp437.h"
#include "console/headless/headless.h"
#include "dos/dos.h"
#include "screen/settings.h"
#include "screen/window.h"
#include "shell/folder_list.h"

namespace fs = std::filesystem;

namespace {

constexpr int kEntries = 100000;

struct BigFolder {
  fs::path Root, Big;
  BigFolder() {
    Root = fs::temp_directory_path() / ("vorlane-bench-big-" + std::to_string(getpid()));
    Big = Root / "BIG";
    fs::create_directories(Big);
    fs::create_directories(Root / "START");
    for (int i = 0; i < kEntries; ++i) {
      char name[64];
      if (i % 3 == 0)
        std::snprintf(name, sizeof name, "F%07d.TXT", i);
      else if (i % 3 == 1)
        std::snprintf(name, sizeof name, "p%06d.hp", i);
      else
        std::snprintf(name, sizeof name, "Programme numero %06d.hp48", i);
      int fd = open((Big / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      if (fd >= 0) close(fd);
    }
    bench::WriteIni(Root / "START", Big);
  }
  ~BigFolder() {
    std::error_code ec;
    fs::remove_all(Root, ec);
  }
};

BigFolder& Folder() {
  static BigFolder f;
  return f;
}

void BM_PlainRead(benchmark::State& state) {
  const std::string big = Folder().Big.string();
  for (auto _ : state) {
    std::vector<std::string> names;
    DIR* d = opendir(big.c_str());
    while (dirent* e = readdir(d)) names.emplace_back(e->d_name);
    closedir(d);
    benchmark::DoNotOptimize(names.data());
    state.counters["entries"] = static_cast<double>(names.size());
  }
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_EnterFolder(benchmark::State& state) {
  setenv("VORLANE_DRIVE_D", Folder().Root.c_str(), 1);
  dos::InitDrives();
  console::headless::Install(25);
  ResetWindows();
  ResetAppSettings();
  ResetFolderList();
  AppSettings.StartFolder = "D:\\START";
  OpenWindow(kInfoSlot, 27, 2, 60, 8, base::Cp(" Renseignements "), 6, 0x1F, 0x17);
  for (auto _ : state) {
    state.PauseTiming();
    dos::InitDrives();  // no cached names: the folder is read as on a first visit
    state.ResumeTiming();
    AppSettings.CurrentFolder = "D:\\BIG";
    if (dos::ChangeFolder(AppSettings.CurrentFolder) != dos::Ok) return state.SkipWithError("no folder");
    DrawStatusPanel();
    benchmark::DoNotOptimize(EntryCount);
  }
  state.counters["listed"] = EntryCount;
  if (EntryCount != kMaxFolderEntries) state.SkipWithError("the folder list is not full");
}
BENCHMARK(BM_EnterFolder)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_Program(benchmark::State& state) {
  const fs::path start = Folder().Root / "START";
  for (auto _ : state) {
    int fd = -1;
    const pid_t pid = bench::StartProgram(start, fd);
    bool shown = bench::ReadUntil(fd, "512 fichiers", std::chrono::seconds(60));
    state.counters["peak_rss_mb"] = bench::PeakResidentMb(pid);
    bool scanned = false;
    if (shown) {
      if (write(fd, "\x1bm", 2) != 2) break;
      scanned = bench::ReadUntil(fd, "(O/N)", std::chrono::seconds(300));
      state.counters["alt_m_peak_rss_mb"] = bench::PeakResidentMb(pid);
      if (write(fd, "n", 1) != 1) break;
      bench::ReadUntil(fd, "HP48 VORLANE", std::chrono::seconds(10));
      if (write(fd, "\x1b", 1) != 1) break;
    }
    bench::ReadUntil(fd, "\x1b[?1049l", std::chrono::seconds(10));
    bench::StopProgram(pid, fd);
    if (!shown) return state.SkipWithError("the main screen did not come up");
    if (!scanned) return state.SkipWithError("Alt M did not end");
  }
}
BENCHMARK(BM_Program)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
