// YMODEM-1K transfers against lrzsz, and Kermit transfers against
// C-Kermit, each measured beside the peer's own pair in the same run.
//
// A line is two pseudo-terminals joined by the relay of tests/support (one
// thread per direction, in this program): COM1 is one end, the lrzsz program works on the other. Unpaced, the relay
// copies as fast as it can; paced, it lets one byte through every 1/bps
// second in each direction, as a 9600-baud 8N1 line (960 bytes/s) does.
//
// BM_Ymodem1K/<size>/<bps> runs, in each round, three pairs one after the
// other and reports each one's time as a counter (seconds):
//   sb_rb     `sb -k` to `rb -y`: the floor
//   ours_rb   PgUp (SendMarkedFiles) of the file to `rb -y`
//   sb_ours   `sb -k` to PgDn (ReceiveCommand)
//
// Each run is timed from the start of the first program to the end of the
// last; our side opens and closes the port inside that time, as the command
// does. Size 1 measures the fixed idle time of the pair (lrzsz's receiver
// waits a second before each 'C' and a second of silence after an EOT),
// which the report takes out to give net rates. Every run checks the file
// that arrived; a wrong one fails the benchmark instead of timing it.
//
// BM_Kermit/<size>/<bps> does the same with Kermit against C-Kermit, with
// the parameters of the calculator's link (packets of length 94, window 1,
// block check 3, every control byte prefixed):
//   kermit_pair   `kermit` sending to `kermit` receiving: the floor
//   ours_kermit   PgUp of the file (Kermit mode) to `kermit` receiving
//   kermit_ours   `kermit` sending to PgDn without a name
// Kermit's sender starts the exchange, so each run starts its receiver
// first and is timed from the start of the sender.
//
// BM_KermitServer/<size>/<bps>: a C-Kermit client GETs the file from a
// server and ends it (get, finish), timed from the client's start to its
// end:
//   kermit_server  `kermit` serving: the floor
//   ours_server    server mode (Alt K) serving The relay also counts
// the bytes that crossed: their line time over the run's time is the share
// of the line used, against the stop-and-wait ceiling of these parameters,
// where one side always waits while the other's packet is on the line
// (the *_line counters).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dos/dos.h"
#include "console/console.h"
#include "base/cp437.h"
#include "bench/bench_support.h"
#include "console/headless/headless.h"
#include "screen/settings.h"
#include "screen/window.h"
#include "serial/serial.h"
#include "support/pty_peer.h"
#include "support/pty_relay.h"
#include "transfer/commands.h"
#include "transfer/kermit/commands.h"
#include "transfer/session.h"

#ifndef LRZSZ_NOFLUSH
#define LRZSZ_NOFLUSH ""
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

extern char** environ;

namespace {

constexpr int kPeerSeconds = 150;  // any single run, paced ones included

fs::path Root() { return fs::temp_directory_path() / ("vorlane-xfer-bench-" + std::to_string(getpid())); }

// Two pseudo-terminals joined by the tests' relay (tests/support), paced or
// not. Each end keeps its slave open, so the programs on them may open and
// close them as often as they like.
struct Line {
  explicit Line(double bps) : relay(a, b, bps) {}
  const std::string& A() const { return a.SlavePath(); }
  const std::string& B() const { return b.SlavePath(); }
  // Bytes that crossed the line, both directions together.
  uint64_t Moved() const { return relay.Moved(); }
  PtyPeer a, b;
  PtyRelay relay;
};

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t at = 0;
  while (at <= dirs.size()) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    fs::path p = fs::path(dirs.substr(at, end - at)) / name;
    if (access(p.c_str(), X_OK) == 0) return p.string();
    at = end + 1;
  }
  return {};
}

bool PeersAvailable() {
  static const bool ok = !FindProgram("timeout").empty() && !FindProgram("sb").empty() && !FindProgram("rb").empty();
  return ok;
}

// One lrzsz program on a tty, in a folder, bounded by timeout(1), with the
// output-flush shim of the tests (tests/support/lrzsz_noflush.c) preloaded.
// Everything exec needs is built before the fork: this process has threads.
class Peer {
 public:
  // onTty: the program's standard input and output are the line (lrzsz);
  // otherwise they are /dev/null and the program opens the line itself.
  Peer(const std::string& tty, const fs::path& folder, const std::vector<std::string>& command, bool onTty = true) {
    std::vector<std::string> args = {"timeout", "-k", "5", std::to_string(kPeerSeconds)};
    args.insert(args.end(), command.begin(), command.end());
    std::string program = FindProgram("timeout");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0) env.emplace_back(*e);
    if (std::strlen(LRZSZ_NOFLUSH) > 0) env.push_back(std::string("LD_PRELOAD=") + LRZSZ_NOFLUSH);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string log = (folder.parent_path() / (command[0] + ".log")).string();
    std::string dir = folder.string();
    pid_ = fork();
    if (pid_ == 0) {
      int fd = open(onTty ? tty.c_str() : "/dev/null", O_RDWR | O_NOCTTY);
      int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(127);
      dup2(fd, 0);
      dup2(fd, 1);
      dup2(err, 2);
      execve(program.c_str(), argv.data(), envp.data());
      _exit(127);
    }
  }
  ~Peer() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGTERM);
      Wait();
    }
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // The exit status; timeout(1) bounds the wait.
  int Wait() {
    if (pid_ <= 0) return -1;
    if (status_ >= 0) return status_;
    int st = 0;
    while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

// Ends a wait of our side that outlived every peer: Escape, as a user would
// press it, until disarmed.
class Watchdog {
 public:
  explicit Watchdog(console::headless::HeadlessConsole& hc) : hc_(hc) {
    thread_ = std::thread([this] {
      auto end = Clock::now() + std::chrono::seconds(kPeerSeconds + 10);
      while (!stop_) {
        if (Clock::now() >= end) hc_.KeysOnPoll("Esc");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    });
  }
  ~Watchdog() {
    stop_ = true;
    thread_.join();
  }

 private:
  console::headless::HeadlessConsole& hc_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::string FileName(int64_t size) {
  char name[24];
  std::snprintf(name, sizeof name, "F%lld.BIN", static_cast<long long>(size));
  return name;
}

const std::string& Content(int64_t size) {
  static std::map<int64_t, std::string> made;
  auto it = made.find(size);
  if (it != made.end()) return it->second;
  std::mt19937 rng(static_cast<unsigned>(size));
  std::string s(static_cast<size_t>(size), '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xFF);
  return made.emplace(size, std::move(s)).first->second;
}

// The folders of one benchmark: SND holds the file, RCV gets it.
struct Folders {
  fs::path Snd, Rcv;
};

console::headless::HeadlessConsole* Console = nullptr;

Folders Prepare(int64_t size) {
  Folders f{Root() / "SND", Root() / "RCV"};
  if (!Console) {
    fs::create_directories(f.Snd);
    setenv("VORLANE_DRIVE_T", Root().c_str(), 1);
    dos::InitDrives();
    Console = &console::headless::Install(25);
    ResetWindows();
    ResetAppSettings();
    OpenWindow(kWorkSlot, 27, 10, 79, 24, base::Cp("\x11 HP48 VORLANE \x10"), 0, 0x1F, 0x17);
  }
  fs::remove_all(f.Rcv);
  fs::create_directories(f.Rcv);
  fs::path file = f.Snd / FileName(size);
  if (!fs::exists(file) || static_cast<int64_t>(fs::file_size(file)) != size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(Content(size).data(), static_cast<std::streamsize>(size));
  }
  return f;
}

// Our side as the PgUp and PgDn commands see it: YMODEM, 1K blocks, COM1 on
// the line's end A.
void UsePort(const Line& line) {
  setenv("VORLANE_COM1", line.A().c_str(), 1);
  InitSerialPorts();
  ResetTransferState();
  AppSettings.Port = "COM1~";
  AppSettings.Speed = "9600~";
  AppSettings.Protocol = "Y~mod";
  AppSettings.Use1KBlocks = 1;
}

// The received file has the content sent (rb may change the name's case).
bool Arrived(const fs::path& folder, int64_t size) {
  std::string want = FileName(size);
  for (const auto& e : fs::directory_iterator(folder)) {
    std::string n = e.path().filename().string();
    if (n.size() != want.size() || !std::equal(n.begin(), n.end(), want.begin(),
                                               [](char a, char b) { return std::toupper(a) == std::toupper(b); }))
      continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return got == Content(size);
  }
  return false;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// One transfer: its time, or why it failed.
struct Outcome {
  double Seconds = 0;
  std::string Failure;
};

// Keys a command did not ask for are not left for the next one.
void DropKeysLeft() {
  console::FlushKeyboard();
  while (Console->KeysLeft() > 0) console::ReadKey();
}

Outcome OursToRb(int64_t size, double bps) {
  Folders f = Prepare(size);
  Line line(bps);
  UsePort(line);
  MarkedFiles[0] = {"T:\\SND", FileName(size)};
  MarkedCount = 1;
  Console->Keys("Space");  // the command's messages stay until a key
  Watchdog dog(*Console);
  auto t0 = Clock::now();
  Peer rb(line.B(), f.Rcv, {"rb", "-y"});
  bool ran = SendMarkedFiles();
  int status = rb.Wait();
  auto t1 = Clock::now();
  DropKeysLeft();
  if (!ran || !TransferState.LastTransferOk || status != 0 || !Arrived(f.Rcv, size))
    return {0, "our send failed, rb exit " + std::to_string(status)};
  return {Seconds(t0, t1), {}};
}

Outcome SbToRb(int64_t size, double bps) {
  Folders f = Prepare(size);
  Line line(bps);
  auto t0 = Clock::now();
  Peer rb(line.B(), f.Rcv, {"rb", "-y"});
  Peer sb(line.A(), f.Snd, {"sb", "-k", FileName(size)});
  int sent = sb.Wait();
  int received = rb.Wait();
  auto t1 = Clock::now();
  if (sent != 0 || received != 0 || !Arrived(f.Rcv, size))
    return {0, "lrzsz pair failed: sb " + std::to_string(sent) + ", rb " + std::to_string(received)};
  return {Seconds(t0, t1), {}};
}

Outcome SbToOurs(int64_t size, double bps) {
  Folders f = Prepare(size);
  Line line(bps);
  UsePort(line);
  if (dos::ChangeFolder("T:\\RCV") != dos::Ok) return {0, "no receiving folder"};
  // One key before the file's header, one after it, one before the end of
  // the batch: the receiver asks for each; one more for the messages, which
  // stay until a key.
  Console->Keys("Space Space Space Space");
  Watchdog dog(*Console);
  auto t0 = Clock::now();
  Peer sb(line.B(), f.Snd, {"sb", "-k", FileName(size)});
  bool ran = ReceiveCommand();
  int status = sb.Wait();
  auto t1 = Clock::now();
  DropKeysLeft();
  if (!ran || status != 0 || !Arrived(f.Rcv, size)) return {0, "our receive failed, sb exit " + std::to_string(status)};
  return {Seconds(t0, t1), {}};
}

// One round: the three pairs back to back over fresh lines, so that a busy
// moment of the machine falls on all of them alike. Each pair's time is a
// counter in seconds (sb_rb, ours_rb, sb_ours); repetitions give medians.
void BM_Ymodem1K(benchmark::State& state) {
  if (!PeersAvailable()) return state.SkipWithError("lrzsz or timeout missing");
  const int64_t size = state.range(0);
  const auto bps = static_cast<double>(state.range(1));
  double floor = 0, send = 0, receive = 0;
  for (auto _ : state) {
    Outcome a = SbToRb(size, bps);
    Outcome b = a.Failure.empty() ? OursToRb(size, bps) : a;
    Outcome c = b.Failure.empty() ? SbToOurs(size, bps) : b;
    if (!c.Failure.empty()) return state.SkipWithError(c.Failure.c_str());
    state.SetIterationTime(a.Seconds + b.Seconds + c.Seconds);
    floor += a.Seconds;
    send += b.Seconds;
    receive += c.Seconds;
  }
  using C = benchmark::Counter;
  state.counters["sb_rb"] = C(floor, C::kAvgIterations);
  state.counters["ours_rb"] = C(send, C::kAvgIterations);
  state.counters["sb_ours"] = C(receive, C::kAvgIterations);
}

// Unpaced: 1 MiB, median of 9 rounds (a single run of the lrzsz pair moves
// by 10 % of its net time), and the 1-byte idle time, median of 3
// (it hardly moves). Paced at 960 bytes/s: 20 KB (20 packets of 1K) and the
// 1-byte idle time, one round each.
BENCHMARK(BM_Ymodem1K)
    ->Args({1 << 20, 0})
    ->Iterations(1)
    ->Repetitions(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ymodem1K)->Args({1, 0})->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ymodem1K)
    ->Args({20480, 960})
    ->Args({1, 960})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

bool KermitAvailable() {
  static const bool ok = !FindProgram("timeout").empty() && !FindProgram("kermit").empty();
  return ok;
}

// C-Kermit on the line with the calculator's parameters. Its packet-length
// leaves out the block check: 89 with a 3-byte check makes the LEN of 94
// that our side sends.
std::vector<std::string> CKermit(const std::string& tty, const std::string& action) {
  return {"kermit", "-Y", "-B", "-C",
          "set line " + tty +
              ", set carrier-watch off, set flow none, set protocol kermit {} {} {}, set prefixing all, "
              "set send packet-length 89, set receive packet-length 94, set window 1, set block-check 3, "
              "set transfer mode manual, set file type binary, set file names literal, " +
              action + ", exit"};
}

// A Kermit run's time from the start of its sender, and the line time of
// what crossed in both directions.
struct KermitOutcome {
  Outcome Run;
  double LineShare = 0;
};

KermitOutcome Timed(const Line& line, double bps, Clock::time_point t0, Clock::time_point t1) {
  double s = Seconds(t0, t1);
  return {{s, {}}, s > 0 && bps > 0 ? static_cast<double>(line.Moved()) / bps / s : 0};
}

// The receiver gets a moment to open its line before the sender starts.
void LetReceiverStart() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

// Kermit mode on the line's end A. The console's clock is the real one:
// the pause our side makes before a new command is part of its time.
struct KermitSide {
  explicit KermitSide(const Line& line) {
    UsePort(line);
    AppSettings.Protocol = "K~erm";
    Console->RealTime = true;
  }
  ~KermitSide() { Console->RealTime = false; }
  KermitSide(const KermitSide&) = delete;
  KermitSide& operator=(const KermitSide&) = delete;
};

// A C-Kermit program of a pair: its end of the line, its folder, its command.
struct KermitPeer {
  std::string Tty;
  fs::path Folder;
  std::vector<std::string> Args;
};

// Two C-Kermit programs: first, then, once it has had its time to open the
// line, second, timed from its start until both have ended; the file must
// have arrived in RCV. what names the pair when it fails.
KermitOutcome KermitPair(const Line& line, double bps, const Folders& f, int64_t size, const KermitPeer& first,
                         const KermitPeer& second, const std::string& what) {
  Peer a(first.Tty, first.Folder, first.Args, false);
  LetReceiverStart();
  auto t0 = Clock::now();
  Peer b(second.Tty, second.Folder, second.Args, false);
  int secondStatus = b.Wait();
  int firstStatus = a.Wait();
  auto t1 = Clock::now();
  if (firstStatus != 0 || secondStatus != 0 || !Arrived(f.Rcv, size))
    return {{0, what + " failed, exits " + std::to_string(firstStatus) + " and " + std::to_string(secondStatus)}};
  return Timed(line, bps, t0, t1);
}

KermitOutcome KermitToKermit(int64_t size, double bps) {
  Folders f = Prepare(size);
  Line line(bps);
  return KermitPair(line, bps, f, size, {line.B(), f.Rcv, CKermit(line.B(), "receive")},
                    {line.A(), f.Snd, CKermit(line.A(), "send " + FileName(size))}, "C-Kermit pair (receive, send)");
}

KermitOutcome OursToKermit(int64_t size, double bps) {
  Folders f = Prepare(size);
  Line line(bps);
  KermitSide ours(line);
  MarkedFiles[0] = {"T:\\SND", FileName(size)};
  MarkedCount = 1;
  Peer receiver(line.B(), f.Rcv, CKermit(line.B(), "receive"), false);
  LetReceiverStart();
  Console->Keys("Space");  // the command's messages stay until a key
  Watchdog dog(*Console);
  auto t0 = Clock::now();
  bool ran = SendMarkedFiles();
  DropKeysLeft();
  if (!ran || !TransferState.LastTransferOk) return {{0, "our Kermit send failed"}};  // the receiver is stopped
  int status = receiver.Wait();
  auto t1 = Clock::now();
  if (status != 0 || !Arrived(f.Rcv, size)) return {{0, "kermit's receive failed, exit " + std::to_string(status)}};
  return Timed(line, bps, t0, t1);
}

// Our command against a C-Kermit peer started on its side of the line,
// from folder, once the command has had its time to start: timed from the
// peer's start to its end; the command must have run, its transfer gone
// well, the peer ended well and the file arrived in RCV. what names our
// side when it fails.
KermitOutcome RunOurs(bool (*command)(), const Line& line, double bps, const Folders& f, int64_t size,
                      const fs::path& folder, const std::vector<std::string>& args, const std::string& what) {
  Watchdog dog(*Console);
  Clock::time_point t0;
  std::unique_ptr<Peer> peer;
  std::thread start([&] {
    LetReceiverStart();
    t0 = Clock::now();
    peer = std::make_unique<Peer>(line.B(), folder, args, false);
  });
  bool ran = command() && TransferState.LastTransferOk;
  start.join();
  int status = peer->Wait();
  auto t1 = Clock::now();
  DropKeysLeft();
  if (!ran || status != 0 || !Arrived(f.Rcv, size))
    return {{0, what + " failed, kermit exit " + std::to_string(status)}};
  return Timed(line, bps, t0, t1);
}

KermitOutcome KermitToOurs(int64_t size, double bps) {
  Folders f = Prepare(size);
  Line line(bps);
  KermitSide ours(line);
  if (dos::ChangeFolder("T:\\RCV") != dos::Ok) return {{0, "no receiving folder"}};
  // No name: the receive waits for the sender; then its messages stay
  // until a key.
  Console->Keys("Enter Space");
  return RunOurs(ReceiveCommand, line, bps, f, size, f.Snd, CKermit(line.B(), "send " + FileName(size)),
                 "our Kermit receive");
}

// A C-Kermit client that GETs the file and finishes the server, from the
// folder it stores into.
std::vector<std::string> KermitClient(const Line& line, int64_t size) {
  return CKermit(line.B(), "get " + FileName(size) + ", finish");
}

KermitOutcome KermitServerToKermit(int64_t size, double bps) {
  Folders f = Prepare(size);
  Line line(bps);
  return KermitPair(line, bps, f, size, {line.A(), f.Snd, CKermit(line.A(), "server")},
                    {line.B(), f.Rcv, KermitClient(line, size)}, "C-Kermit server pair (server, client)");
}

KermitOutcome OurServerToKermit(int64_t size, double bps) {
  Folders f = Prepare(size);
  Line line(bps);
  KermitSide ours(line);
  if (dos::ChangeFolder("T:\\SND") != dos::Ok) return {{0, "no serving folder"}};
  return RunOurs(ServeCommand, line, bps, f, size, f.Rcv, KermitClient(line, size), "our Kermit server");
}

// A run of a Kermit round and the name of its counters.
struct KermitRun {
  const char* Name;
  KermitOutcome (*Run)(int64_t size, double bps);
};

// One round: the runs back to back over fresh lines, the round given up at
// the first that fails. Each run's time is counter Name in seconds, its
// line share Name_line as a fraction.
void KermitRounds(benchmark::State& state, const std::vector<KermitRun>& runs) {
  if (!KermitAvailable()) return state.SkipWithError("kermit or timeout missing");
  const int64_t size = state.range(0);
  const auto bps = static_cast<double>(state.range(1));
  std::vector<double> t(runs.size(), 0), share(runs.size(), 0);
  for (auto _ : state) {
    double round = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
      KermitOutcome r = runs[i].Run(size, bps);
      if (!r.Run.Failure.empty()) return state.SkipWithError(r.Run.Failure.c_str());
      round += r.Run.Seconds;
      t[i] += r.Run.Seconds;
      share[i] += r.LineShare;
    }
    state.SetIterationTime(round);
  }
  using C = benchmark::Counter;
  for (size_t i = 0; i < runs.size(); ++i) {
    state.counters[runs[i].Name] = C(t[i], C::kAvgIterations);
    state.counters[std::string(runs[i].Name) + "_line"] = C(share[i], C::kAvgIterations);
  }
}

// The pair and our two directions.
void BM_Kermit(benchmark::State& state) {
  KermitRounds(state, {{"kermit_pair", KermitToKermit}, {"ours_kermit", OursToKermit}, {"kermit_ours", KermitToOurs}});
}

// The pair of servers, C-Kermit's and ours, each to a C-Kermit client.
void BM_KermitServer(benchmark::State& state) {
  KermitRounds(state, {{"kermit_server", KermitServerToKermit}, {"ours_server", OurServerToKermit}});
}

// 10 KB of random bytes at 960 bytes/s (about 15 KB on the line once
// prefixed and framed, some 16 s a run), median of 3 rounds: the line is
// busy 98 % of the time either way, so what separates the pairs is tens of
// milliseconds of turnaround, which a busy moment of the machine can move.
BENCHMARK(BM_Kermit)->Args({10240, 960})->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
// The same 10 KB, served: median of 3 rounds.
BENCHMARK(BM_KermitServer)
    ->Args({10240, 960})
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  return bench::RunThenRemove(argc, argv, Root());
}
