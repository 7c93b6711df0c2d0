// Pieces the catalogue benchmarks share: the headless work area on drive D,
// the floor walk of a tree, and a reporter that keeps each run's time.
#pragma once
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "catalogue/record.h"
#include "catalogue/scan.h"
#include "dos/dos.h"
#include "screen/console/cp437.h"
#include "screen/console/headless.h"
#include "screen/settings.h"
#include "screen/window.h"

namespace bench {

// Drive D on folder, the start folder there, a headless screen of lines
// rows with the program's work window open.
inline console::headless::HeadlessConsole& UseDriveD(const std::filesystem::path& folder, int lines) {
  std::filesystem::create_directories(folder);
  setenv("VORLANE_DRIVE_D", folder.c_str(), 1);
  dos::InitDrives();
  ResetAppSettings();
  AppSettings.StartFolder = "D:";
  AppSettings.ScreenLines = static_cast<uint8_t>(lines);
  auto& hc = console::headless::Install(lines);
  ResetWindows();
  OpenWindow(kWorkSlot, 27, 10, 79, static_cast<uint8_t>(lines - 1), console::Cp("\x11 HP48 VORLANE \x10"), 0, 0x1F,
             0x17);
  return hc;
}

// The floor of a catalogue update: every file below path visited and its
// first 10 bytes read; how many begin as an HP48 file does.
inline int CountHp48Files(const std::string& path) {
  int found = 0;
  std::vector<std::string> folders;
  dos::SearchRec rec;
  for (int err = dos::FindFirst(JoinPath(path, "*.*"), dos::Directory, rec); err == dos::Ok; err = dos::FindNext(rec)) {
    if (rec.Attr & dos::Directory) {
      if (rec.Name[0] != '.') folders.push_back(rec.Name);
      continue;
    }
    dos::File f;
    if (dos::Open(f, JoinPath(path, rec.Name), dos::Mode::Read) != dos::Ok) continue;
    uint8_t header[10];
    uint32_t done = 0;
    dos::Read(f, header, sizeof header, done);
    dos::Close(f);
    found += header[0] == 'H';
  }
  for (const std::string& name : folders) found += CountHp48Files(JoinPath(path, name));
  return found;
}

// The console report, keeping each iteration run's time by benchmark name
// for the ratios a program prints at its end.
class TimesReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> Times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) Times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // a / b, or 0 when either is missing.
  double Ratio(const std::string& a, const std::string& b) {
    return Times.count(a) && Times.count(b) && Times[b] > 0 ? Times[a] / Times[b] : 0;
  }
};

}  // namespace bench
