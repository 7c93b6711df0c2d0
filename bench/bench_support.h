// Pieces the catalogue benchmarks share: the headless work area on drive D,
// the floor walk of a tree, the program run on a pseudo-terminal, and a
// reporter that keeps each run's time.
#pragma once
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "catalogue/record.h"
#include "catalogue/scan.h"
#include "dos/dos.h"
#include "base/cp437.h"
#include "console/headless/headless.h"
#include "screen/settings.h"
#include "screen/text.h"
#include "screen/window.h"

namespace bench {

// A child process on a new pseudo-terminal of 80 x 25, as forkpty gives it:
// the child's pid (0 in the child, -1 on failure), fd the master side.
inline pid_t ForkOnTerminal(int& fd) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  return forkpty(&fd, nullptr, nullptr, &ws);
}

// The program under measure: VORLANE_BINARY, or the one built beside the
// benchmarks' folder.
inline std::string ProgramPath() {
  if (const char* p = std::getenv("VORLANE_BINARY")) return p;
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "vorlane").string();
}

// HP48.INI in folder start: the files of path, COM1 at 9600 bauds in mode,
// blocks of 1 KB, 25 lines.
inline void WriteIni(const std::filesystem::path& start, const std::filesystem::path& path,
                     const char* mode = "Xmodem") {
  std::ofstream ini(start / "HP48.INI", std::ios::binary);
  ini << "SET PATH " << path.string() << "\r\nSET PORT COM1\r\nSET BAUD 9600\r\nSET MODE " << mode
      << "\r\nSET SIZE 1024\r\nSET LINE 25\r\n";
}

// A variable of the program's environment: Value, or none when it is null.
struct EnvVar {
  const char* Name;
  const char* Value;
};

// The program under measure started in folder start on a new
// pseudo-terminal of 80 x 25 (fd its master side), as on an xterm in a
// UTF-8 locale, with env besides: its pid, or -1.
inline pid_t StartProgram(const std::filesystem::path& start, int& fd, std::initializer_list<EnvVar> env = {}) {
  const std::string program = ProgramPath();
  const std::string folder = start.string();
  const pid_t pid = ForkOnTerminal(fd);
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    for (const EnvVar& v : env) {
      if (v.Value != nullptr)
        setenv(v.Name, v.Value, 1);
      else
        unsetenv(v.Name);
    }
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Ends a program StartProgram started, and closes its terminal.
inline void StopProgram(pid_t pid, int fd) {
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  if (fd >= 0) close(fd);
}

// The peak resident size of process pid in MB, or -1 when it cannot be read.
inline double PeakResidentMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return -1;
}

// Reads the program's output until it holds text, within limit.
inline bool ReadUntil(int fd, const std::string& text, std::chrono::seconds limit) {
  using Clock = std::chrono::steady_clock;
  std::string seen;
  const auto end = Clock::now() + limit;
  char buf[65536];
  while (Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<size_t>(n));
    if (seen.find(text) != std::string::npos) return true;
    if (seen.size() > (1u << 20)) seen.erase(0, seen.size() - 4096);
  }
  return false;
}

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
  OpenWindow(kWorkSlot, 27, 10, 79, static_cast<uint8_t>(lines - 1), base::Cp("\x11 HP48 VORLANE \x10"), 0, 0x1F, 0x17);
  return hc;
}

// A walk of the tree through the program's own DOS layer, reported beside
// the plain floor (bench/floors/tree_walk.c): every file below path found by
// a search of its folder, opened by its path and its first 10 bytes read;
// how many begin as an HP48 file does.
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

// The tree of the catalogue-update benchmarks on a drive folder: files HP48
// files in files/20 folders (25 to a parent folder) below HP48, as many text
// files beside them, and VORLANE for the program's files. Gives the bytes
// of a catalogue of files records: half of them files of the tree, half
// files that are gone.
inline BibleRecord UpdateRecord(const std::string& name, const std::string& folder) {
  BibleRecord r;
  std::memset(&r, 0, sizeof r);
  PadChar = 0;
  SetFieldText(r.Name, PadRight(name, 12));
  SetFieldText(r.Catalogue, PadRight(folder, 8));
  SetFieldText(r.Author, std::string(8, '\0'));
  SetFieldText(r.Rating, std::string(2, '\0'));
  SetFieldText(r.Id, "NEW");
  SetFieldText(r.State, PadRight("BIN", 4));
  SetFieldText(r.Comment, std::string(192, '\0'));
  return r;
}

inline std::string MakeUpdateTree(const std::filesystem::path& drive, int files) {
  constexpr int kFilesPerFolder = 20, kSubfolders = 25;
  auto numbered = [](const char* format, int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, format, n);
    return std::string(buf);
  };
  auto put = [](const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  std::filesystem::create_directories(drive / "VORLANE");
  std::string object = "HPHP48-W\x9d-";
  object.resize(200, 'x');
  const std::string text(200, 't');
  std::string catalogue;
  for (int f = 0; f < files / kFilesPerFolder; ++f) {
    std::string sub = numbered("S%03d", f);
    std::filesystem::path dir = drive / "HP48" / numbered("D%02d", f / kSubfolders) / sub;
    std::filesystem::create_directories(dir);
    for (int k = 0; k < kFilesPerFolder; ++k) {
      std::string hp = numbered("P%03d.BIN", k);
      put(dir / hp, object);
      put(dir / numbered("T%03d.TXT", k), text);
      BibleRecord r =
          k % 2 == 0 ? UpdateRecord(hp, sub) : UpdateRecord(numbered("G%05d.BIN", f * kFilesPerFolder + k), "GONE");
      catalogue.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
  }
  return catalogue;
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

// A ratio a benchmark program prints at its end: the time of benchmark A
// (as the report names it) over B's, after Label, then Goal.
struct PrintedRatio {
  const char* A;
  const char* B;
  const char* Label;
  const char* Goal = "";
};

// A benchmark program's main: the benchmarks asked for, the ratios of
// those that ran, then its scratch folder removed.
inline int RunThenRemove(int argc, char** argv, const std::filesystem::path& scratch,
                         std::initializer_list<PrintedRatio> ratios = {}) {
  benchmark::Initialize(&argc, argv);
  if (ratios.size() == 0) {
    benchmark::RunSpecifiedBenchmarks();
  } else {
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const PrintedRatio& r : ratios)
      if (double v = reporter.Ratio(r.A, r.B); v > 0) std::printf("%s: %.2f%s\n", r.Label, v, r.Goal);
  }
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
  return 0;
}

}  // namespace bench
