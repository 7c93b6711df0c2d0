// Kermit against the calculator itself: the emulated HP48GX of the harness
// in ../shared/hp48emu (throttled to about the real calculator's speed, its
// Kermit server started with binary transfers), against C-Kermit with the
// settings the calculator needs on the same emulator, in the same run.
//
// Each round sends a 10 KB object to the calculator's server and GETs one
// back, four runs:
//   ours_send     PgUp (SendMarkedFiles) of the file, Kermit mode
//   kermit_send   `kermit` sending the same file
//   ours_get      PgDn (ReceiveCommand) with the object's name
//   kermit_get    `kermit` GETting it
// each timed from its start to its end (C-Kermit's own start included, our
// side's opening and closing of the port included). Every file that comes
// back is checked byte for byte. Each run starts from the same state of
// the calculator (see Settle and Round). Medians of three rounds.
//
// Without the harness, or where its emulator cannot be built, every figure
// says so instead of a time. VORLANE_KERMIT_TAP=DIR puts the harness's
// logging relay (tap.sh) between the line and the calculator: the wire,
// both directions with time stamps, in DIR/tap.log.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/cp437.h"
#include "console/console.h"
#include "console/headless/headless.h"
#include "dos/dos.h"
#include "screen/settings.h"
#include "screen/window.h"
#include "serial/serial.h"
#include "support/hp48_calculator.h"
#include "support/pty_peer.h"
#include "transfer/commands.h"
#include "transfer/session.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kChars = 10240 - 13;  // a string object of 10 KB
constexpr int kRounds = 3;

// Keys from the script; when the program waits for a key and none is left
// (an outcome kept until a key) it gets a blank.
class AnsweringConsole : public console::headless::HeadlessConsole {
 public:
  void PollInput(int timeoutMs, bool blocking) override {
    if (blocking && KeysLeft() == 0) Keys("Space");
    HeadlessConsole::PollInput(timeoutMs, blocking);
  }
};

// A string object as the calculator stores it in binary mode (ROM R).
std::string StringObject(const std::string& chars) {
  uint64_t v = 0x02A2C | (static_cast<uint64_t>(5 + 2 * chars.size()) << 20);
  std::string o = "HPHP48-R";
  for (int i = 0; i < 5; ++i) o += static_cast<char>((v >> (8 * i)) & 0xFF);
  return o + chars;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

struct Bench {
  fs::path Root;
  std::unique_ptr<EmulatedCalculator> Calc;
  std::string Line;  // the calculator's port, or the tap in front of it
  pid_t Tap = -1;
  std::string Why;  // why nothing can be measured
  std::string Object;
  AnsweringConsole* Con = nullptr;
  std::unique_ptr<AnsweringConsole> Owned;

  Bench() {
    Root = fs::temp_directory_path() / ("vorlane-bench-hp48-" + std::to_string(getpid()));
    fs::create_directories(Root / "T" / "SND");
    fs::create_directories(Root / "T" / "RCV");
    fs::create_directories(Root / "CK");
    std::mt19937 rng(48);
    std::string chars(kChars, '\0');
    for (char& c : chars) c = static_cast<char>(rng() & 0xFF);
    Object = StringObject(chars);
    if (EmulatedCalculator::HarnessFolder().empty()) {
      Why = "no HP48 emulator harness (../shared/hp48emu)";
      return;
    }
    Calc = std::make_unique<EmulatedCalculator>((Root / "emu").string());
    switch (Calc->Start()) {
      case EmulatedCalculator::Outcome::Ready: break;
      case EmulatedCalculator::Outcome::NoEmulator: Why = "no HP48 emulator here"; return;
      case EmulatedCalculator::Outcome::Failed: Why = "the emulated calculator did not come up"; return;
    }
    if (!Calc->StartBinaryServer()) {
      Why = "the calculator's server did not start";
      return;
    }
    Line = Calc->Wire();
    if (const char* tap = std::getenv("VORLANE_KERMIT_TAP"); tap && *tap) StartTap(tap);
    console::headless::Install(25);
    Owned = std::make_unique<AnsweringConsole>();
    Con = Owned.get();
    Con->RealTime = true;
    console::SetBackend(Con);
    ResetWindows();
    ResetAppSettings();
    ResetTransferState();
    OpenWindow(kWorkSlot, 27, 10, 79, 24, base::Cp("\x11 HP48 VORLANE \x10"), 0, 0x1F, 0x17);
    setenv("VORLANE_DRIVE_T", (Root / "T").c_str(), 1);
    dos::InitDrives();
    SetComDevice(1, Line);
    InitSerialPorts();
    AppSettings.Protocol = "K~erm";
  }
  ~Bench() {
    console::SetBackend(nullptr);
    if (Tap > 0) {
      kill(Tap, SIGTERM);
      waitpid(Tap, nullptr, 0);
    }
    Calc.reset();
    std::error_code ec;
    fs::remove_all(Root, ec);
  }

  void StartTap(const std::string& dir) {
    std::string command =
        Quoted(EmulatedCalculator::HarnessFolder() + "/tap.sh") + " " + Quoted(Line) + " " + Quoted(dir);
    FILE* p = popen(command.c_str(), "r");
    char buf[64] = {};
    if (p && fgets(buf, sizeof buf, p)) Tap = static_cast<pid_t>(std::strtol(buf, nullptr, 10));
    if (p) pclose(p);
    Line = dir + "/tap";
  }

  // C-Kermit in folder CK with the calculator's settings; its exit status.
  int CKermit(const std::string& action) {
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir((Root / "CK").c_str()) != 0) _exit(127);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      std::string c = "set line " + Line +
                      ", set carrier-watch off, set flow none, set protocol kermit {} {} {}, set prefixing all, "
                      "set send packet-length 89, set block-check 3, set transfer mode manual, "
                      "set file type binary, set file names literal, set file collision overwrite, " +
                      action + ", exit";
      execlp("timeout", "timeout", "120", "kermit", "-Y", "-B", "-C", c.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

Bench& TheBench() {
  static Bench b;
  return b;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The calculator's pace depends on its memory: each packet it handles
// takes longer as its garbage grows (from about 60 to 125 ms over a 10 KB
// send), until it collects it (a pause of 0.5 to 0.8 s, then back to
// 60 ms), and when that happens depends on its free memory. So each side's
// send starts from the same memory: the objects of the round purged and
// the garbage collected (MEM does that), by a remote command.
bool Settle(Bench& b, const std::string& purge) { return b.CKermit("remote host {" + purge + " MEM DROP}") == 0; }

// One timed run of either side: the seconds it took, or a negative figure
// (with why) when it failed.
using Run = double (*)(Bench&, const std::string& name, std::string& why);

double OursSend(Bench& b, const std::string& name, std::string& why) {
  (void)b;
  MarkedFiles[0] = {"T:\\SND", name};
  MarkedCount = 1;
  auto t0 = Clock::now();
  bool ran = SendMarkedFiles();
  double t = Seconds(t0, Clock::now());
  if (!ran || !TransferState.LastTransferOk) return why = "our send failed", -1;
  return t;
}

double OursGet(Bench& b, const std::string& name, std::string& why) {
  if (dos::ChangeFolder("T:\\RCV") != dos::Ok) return why = "no receiving folder", -1;
  fs::remove(b.Root / "T" / "RCV" / name);
  b.Con->Type(name);
  b.Con->Keys("Enter");
  auto t0 = Clock::now();
  bool ran = ReceiveCommand();
  double t = Seconds(t0, Clock::now());
  if (!ran || !TransferState.LastTransferOk || ReadFile(b.Root / "T" / "RCV" / name) != b.Object)
    return why = "our GET failed", -1;
  return t;
}

double KermitSend(Bench& b, const std::string& name, std::string& why) {
  auto t0 = Clock::now();
  int status = b.CKermit("send " + name);
  double t = Seconds(t0, Clock::now());
  if (status != 0) return why = "kermit's send failed, exit " + std::to_string(status), -1;
  return t;
}

double KermitGet(Bench& b, const std::string& name, std::string& why) {
  fs::rename(b.Root / "CK" / name, b.Root / "CK" / (name + ".sent"));
  auto t0 = Clock::now();
  int status = b.CKermit("get " + name);
  double t = Seconds(t0, Clock::now());
  if (status != 0 || ReadFile(b.Root / "CK" / name) != b.Object)
    return why = "kermit's GET failed, exit " + std::to_string(status), -1;
  return t;
}

// One round: each side sends its own object and GETs it back, each run
// from a calculator whose garbage was just collected (and with nothing of
// the other side's stored), as after a pause a user would leave; who goes
// first takes turns. times: ours_send, kermit_send, ours_get, kermit_get.
bool Round(Bench& b, int round, double times[4], std::string& why) {
  struct Side {
    std::string Name;
    Run Send, Get;
    int Slot;  // of times: the send's, the GET's two on
  };
  const Side sides[2] = {{"VS" + std::to_string(round), OursSend, OursGet, 0},
                         {"KS" + std::to_string(round), KermitSend, KermitGet, 1}};
  WriteFile(b.Root / "T" / "SND" / sides[0].Name, b.Object);
  WriteFile(b.Root / "CK" / sides[1].Name, b.Object);
  if (!Settle(b, "")) return why = "the calculator's memory could not be collected", false;
  for (int turn = 0; turn < 2; ++turn) {
    const Side& side = sides[(turn + round) % 2];
    if ((times[side.Slot] = side.Send(b, side.Name, why)) < 0) return false;
    if (!Settle(b, "")) return why = "the calculator's memory could not be collected", false;
    if ((times[side.Slot + 2] = side.Get(b, side.Name, why)) < 0) return false;
    if (!Settle(b, "'" + side.Name + "' PURGE")) return why = "the calculator's copy could not be purged", false;
  }
  return true;
}

void BM_Hp48Kermit(benchmark::State& state) {
  Bench& b = TheBench();
  if (!b.Why.empty()) return state.SkipWithError(b.Why.c_str());
  for (auto _ : state) {
    std::vector<double> t[4];
    for (int r = 0; r < kRounds; ++r) {
      double times[4];
      std::string why;
      if (!Round(b, r, times, why)) return state.SkipWithError(why.c_str());
      for (int i = 0; i < 4; ++i) t[i].push_back(times[i]);
    }
    const char* names[4] = {"ours_send", "kermit_send", "ours_get", "kermit_get"};
    for (int i = 0; i < 4; ++i) {
      std::sort(t[i].begin(), t[i].end());
      state.counters[names[i]] = t[i][kRounds / 2];
      std::printf("%-12s", names[i]);
      for (double v : t[i]) std::printf(" %.3f", v);
      std::printf("\n");
    }
    state.SetIterationTime(t[0][kRounds / 2]);
  }
}
BENCHMARK(BM_Hp48Kermit)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
