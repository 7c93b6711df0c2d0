#include "support/hp48_calculator.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

bool IsHarness(const fs::path& folder) {
  std::error_code ec;
  return fs::is_regular_file(folder / "hp48emu.sh", ec) && fs::is_regular_file(folder / "build.sh", ec);
}

std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A tmux socket per emulator, not only per process: a server whose last
// session has just ended may still take a client's connection and then exit
// under it, so a second start in the same process gets a fresh server.
std::string NewSocketName() {
  static std::atomic<int> count{0};
  return "vorlane-hp48-" + std::to_string(getpid()) + "-" + std::to_string(++count);
}

// The files of a saved calculator: its RAM and CPU state, and the ports'
// cards where the emulator wrote them.
const char* const kStateFiles[] = {"ram", "state", "port1", "port2"};

}  // namespace

std::string EmulatedCalculator::HarnessFolder() {
  const fs::path src(VORLANE_SOURCE_DIR);
  std::vector<fs::path> candidates;
  if (const char* env = std::getenv("VORLANE_HP48EMU"); env && *env) candidates.emplace_back(env);
  candidates.insert(candidates.end(),
                    {"/work/shared/hp48emu", src.parent_path() / "shared/hp48emu", src / "../../shared/hp48emu"});
  for (const fs::path& c : candidates)
    if (IsHarness(c)) return fs::canonical(c).string();
  return {};
}

EmulatedCalculator::EmulatedCalculator(const std::string& stateFolder)
    : harness_(HarnessFolder()), state_(stateFolder), socket_(NewSocketName()) {}

// The harness leaves its tmux socket behind: removed with the emulator.
// The emulator of a test is killed rather than quit: nothing of it is kept,
// and its own quit takes a second and more to save its memory. The
// harness's stop then ends the tmux session.
EmulatedCalculator::~EmulatedCalculator() {
  if (started_) {
    KillEmulator();
    Driver({"stop"}, 30);
    const char* tmp = std::getenv("TMUX_TMPDIR");
    std::error_code ec;
    fs::remove(fs::path(tmp && *tmp ? tmp : "/tmp") / ("tmux-" + std::to_string(getuid())) / socket_, ec);
  }
  if (turn_ >= 0) close(turn_);
}

// The pid the harness wrote, when it is still the emulator's.
void EmulatedCalculator::KillEmulator() {
  const std::string pidText = FileText(fs::path(state_) / "x48ng.pid");
  const pid_t pid = static_cast<pid_t>(std::atol(pidText.c_str()));
  if (pid <= 1 || FileText("/proc/" + std::to_string(pid) + "/cmdline").find("x48ng") == std::string::npos) return;
  kill(pid, SIGKILL);
  for (int i = 0; i < 100 && FileText("/proc/" + std::to_string(pid) + "/cmdline").find("x48ng") != std::string::npos;
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// The suites that start an emulator take turns (ctest's RESOURCE_LOCK
// hp48emu, set in tests/labels.cmake.in): a second calculator of the same
// build running beside this one is a fault of those labels, said here
// rather than seen as a calculator that loses keys on a loaded host. The
// lock's descriptor is closed on exec: the emulator's tmux server, which
// outlives the scripts, must not hold it.
bool EmulatedCalculator::TakeTurn() {
  const std::string path = std::string(VORLANE_BUILD_DIR) + "/hp48emu.lock";
  turn_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (turn_ >= 0 && flock(turn_, LOCK_EX | LOCK_NB) == 0) return true;
  output_ = "another emulated calculator of this build is running (" + path +
            " is held): the tests that start one must take turns\n";
  return false;
}

// EMU48_INHIBIT_SHUTDOWN=true (the emulator then uses a whole core while it
// runs): where the CPU's SHUTDN is honoured, x48ng sleeps in it on a 16 Hz
// timer that it derives from the host clock, and that count jumps at every
// change of second. A cold start that meets such a jump ends in the
// calculator's deep sleep, the display blank and ON without effect: every
// start that begins late in a second of the host clock.
int EmulatedCalculator::Script(const std::string& script, const std::vector<std::string>& args, int seconds) {
  std::string command = "EMU48_HOME=" + Quoted(state_) + " EMU48_SOCKET=" + Quoted(socket_) +
                        " EMU48_INHIBIT_SHUTDOWN=true timeout -k 5 " + std::to_string(seconds) + " " +
                        Quoted(harness_ + "/" + script);
  for (const std::string& a : args) command += " " + Quoted(a);
  command += " 2>&1";
  output_.clear();
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  std::array<char, 4096> buf{};
  size_t n = 0;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) output_.append(buf.data(), n);
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

EmulatedCalculator::Outcome EmulatedCalculator::Start(const std::string& model) {
  if (harness_.empty()) return Outcome::NoEmulator;
  // The first use builds the emulator (a few seconds); where that cannot be
  // done (its packages missing) there is no calculator to test against.
  if (Script("build.sh", {}, 240) != 0) return Outcome::NoEmulator;
  const std::string stamp = Stamp(LastLine(output_), model);
  if (!TakeTurn()) {
    startOutput_ = output_;
    return Outcome::Failed;
  }
  // The calculator keeps its real speed only with a core to itself: on a
  // host with as many other tests as cores it otherwise loses keys and
  // runs its commands late. Where it is allowed (root), what this thread
  // starts from here on (the emulator, its tmux server, the driver's
  // scripts) runs ahead of the other tests; Linux keeps a nice value per
  // thread, inherited by what it starts.
  setpriority(PRIO_PROCESS, 0, -10);
  fs::create_directories(state_);
  started_ = true;
  // A calculator as it first came up with its stack shown (memory cleared,
  // flags as they are then) is kept in the build folder, its memory and
  // CPU as the harness's stop saves them, and the next starts resume it:
  // each test gets a fresh calculator of its own, without the second of the
  // cold start's "Try To Recover Memory?". A kept state of another emulator
  // build or model is made again.
  const fs::path fresh = fs::path(VORLANE_BUILD_DIR) / "hp48emu-fresh" / model;
  const bool keepable = model == "gx" || model == "sx";
  if (keepable && FileText(fresh / "stamp") == stamp && CopyState(fresh, fs::path(state_) / "x48ng"))
    return Boot(model, true);
  const Outcome cold = Boot(model, false);
  if (cold != Outcome::Ready || !keepable) return cold;
  if (Driver({"stop"}, 30) != 0 || !KeepState(fs::path(state_) / "x48ng", fresh, stamp)) return Outcome::Failed;
  return Boot(model, true);
}

// Starts the emulator (resuming the saved state of the state folder with
// keep) and waits for the calculator's stack.
EmulatedCalculator::Outcome EmulatedCalculator::Boot(const std::string& model, bool keep) {
  std::vector<std::string> args{"start", model, "--throttle"};
  if (keep) args.push_back("--keep");
  int rc = Driver(args, 120);
  startOutput_ = output_;
  if (rc != 0) return Outcome::Failed;
  // The port is the output's last line.
  wire_ = LastLine(output_);
  struct stat st {};
  if (wire_.rfind("/dev/", 0) != 0 || stat(wire_.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return Outcome::Failed;
  // Keys typed before the calculator shows its stack may be lost: on a busy
  // machine its start-up takes longer than the driver's own wait.
  return WaitFor("1:", 30) ? Outcome::Ready : Outcome::Failed;
}

std::string EmulatedCalculator::LastLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text.substr(text.find_last_of('\n') + 1);
}

// What a kept state belongs to: the emulator (its path and when it was
// built) and the model.
std::string EmulatedCalculator::Stamp(const std::string& emulator, const std::string& model) {
  std::error_code ec;
  const auto built = fs::last_write_time(emulator, ec);
  return emulator + " " + std::to_string(ec ? 0 : built.time_since_epoch().count()) + " " + model + "\n";
}

std::string EmulatedCalculator::FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool EmulatedCalculator::CopyState(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  for (const char* f : kStateFiles) {
    if (!fs::exists(from / f, ec)) continue;
    fs::copy_file(from / f, to / f, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
  }
  return fs::exists(to / "ram", ec) && fs::exists(to / "state", ec);
}

// Written beside, then put in place: a test process stopped half-way
// leaves no half-kept state (the turns' lock keeps other processes out).
bool EmulatedCalculator::KeepState(const fs::path& from, const fs::path& to, const std::string& stamp) {
  const fs::path part = to.string() + ".part";
  std::error_code ec;
  fs::remove_all(part, ec);
  if (!CopyState(from, part)) return false;
  std::ofstream(part / "stamp", std::ios::binary) << stamp;
  fs::remove_all(to, ec);
  fs::rename(part, to, ec);
  return !ec;
}

bool EmulatedCalculator::Keys(const std::vector<std::string>& keys) {
  std::vector<std::string> args{"keys"};
  args.insert(args.end(), keys.begin(), keys.end());
  return Driver(args, 60) == 0;
}

// A command line typed in pieces (words, never a delimited object split),
// each checked on the LCD's edit line before the next: the emulator's
// front-end turns the characters it reads in one 64 Hz frame into keys held
// at the same time, so when the host is loaded and a frame slips, a press
// is lost or two swap; a calculator still busy with the previous command
// (a store, a garbage collection, a restore) misses keys as well. A line
// that does not show what was typed is cancelled (ON) and typed again,
// a bounded number of times, and ENTER is pressed only on the right line.
bool EmulatedCalculator::Run(const std::string& commandLine) {
  const std::vector<std::string> pieces = Pieces(commandLine);
  // A program shows over several LCD lines while it is edited: only its
  // being taken is checked.
  const bool checked = commandLine.find('\n') == std::string::npos && commandLine.find("\xc2\xab") == std::string::npos;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!WaitIdle(60)) return false;
    std::string typed;
    bool shown = true;
    for (const std::string& piece : pieces) {
      if (Driver({"type", piece}, 60) != 0) return false;
      typed += piece;
      if (checked && !(shown = EditLineShows(typed))) break;
    }
    if (shown) return Driver({"keys", "ENTER"}, 60) == 0 && Taken(commandLine, checked);
    std::string rows;
    for (const std::string& row : Rows(output_)) rows += row + " | ";
    std::fprintf(stderr, "hp48 driver: the screen shows %sinstead of %s: typed again\n", rows.c_str(), typed.c_str());
    if (Driver({"keys", "ON"}, 60) != 0) return false;
  }
  return false;
}

// The words of a command line in pieces of about a dozen characters, each
// ending after a space outside any delimiter pair (the driver types a pair
// at once, so a piece never ends inside one) and never before + - * or /:
// the driver types those without alpha mode when they come first, and with
// a line being edited their key runs the line instead of typing a character.
std::vector<std::string> EmulatedCalculator::Pieces(const std::string& commandLine) {
  std::vector<std::string> pieces;
  std::string piece, open;
  static const std::string kOpens = "{[(", kCloses = "}])";
  for (size_t i = 0; i < commandLine.size(); ++i) {
    const char c = commandLine[i];
    piece += c;
    // A quote closes its own kind; a bracket opens again inside one ([[ of a
    // matrix) and is closed by its pair.
    const bool quote = c == '\'' || c == '"';
    if (!open.empty() && ((quote && open.back() == c) ||
                          (kCloses.find(c) != std::string::npos && kOpens[kCloses.find(c)] == open.back()))) {
      open.pop_back();
    } else if (c == '\'' || c == '"' || kOpens.find(c) != std::string::npos) {
      if (open.empty() || (open.back() != '"' && open.back() != '\'')) open += c;
    } else if (commandLine.compare(i, 2, "\xc2\xab") == 0) {
      open += 'L';
    } else if (commandLine.compare(i, 2, "\xc2\xbb") == 0 && !open.empty() && open.back() == 'L') {
      open.pop_back();
    }
    const bool commandKeyNext =
        i + 1 < commandLine.size() && std::string("+-*/").find(commandLine[i + 1]) != std::string::npos;
    if (c == ' ' && open.empty() && piece.size() >= 12 && !commandKeyNext)
      pieces.push_back(std::move(piece)), piece.clear();
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

// The LCD's rows, the cursor taken out: it blinks, so the edit line is not
// told by it; the row that shows what was typed is the edit line.
std::vector<std::string> EmulatedCalculator::Rows(const std::string& screen) {
  static const std::string kCursor = "\xe2\x97\x82";
  std::vector<std::string> rows;
  size_t at = 0;
  while (at < screen.size()) {
    size_t end = screen.find('\n', at);
    if (end == std::string::npos) end = screen.size();
    std::string row = screen.substr(at, end - at);
    if (size_t c = row.find(kCursor); c != std::string::npos) row.erase(c, kCursor.size());
    rows.push_back(row);
    at = end + 1;
  }
  return rows;
}

bool EmulatedCalculator::LineShown(const std::string& screen, const std::string& typed) {
  for (const std::string& row : Rows(screen))
    if (Shows(row, typed)) return true;
  return false;
}

// The LCD shows a key some frames after the keys were sent (the calculator
// reads them on its keyboard scan, the front-end draws at 64 Hz, tmux then
// takes the drawing), later on a loaded host: the screen is read again
// until it shows the text, for at most a second and a half.
bool EmulatedCalculator::EditLineShows(const std::string& typed) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  for (;;) {
    if (LineShown(Screen(), typed)) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// Spaces aside (the calculator puts its own around a delimiter pair), the
// row shows the text typed, or its end after the ellipsis of a line longer
// than the LCD.
bool EmulatedCalculator::Shows(const std::string& line, const std::string& typed) {
  auto bare = [](std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
  };
  const std::string want = bare(typed);
  if (bare(line) == want) return true;
  size_t first = 1;  // the ellipsis: one character, of one or more bytes
  while (first < line.size() && (static_cast<unsigned char>(line[first]) & 0xC0) == 0x80) ++first;
  const std::string tail = bare(line.substr(std::min(first, line.size())));
  return line.size() >= 20 && tail.size() >= 10 && want.size() >= tail.size() &&
         want.compare(want.size() - tail.size(), tail.size(), tail) == 0;
}

// Taken: the edit line is gone (no row shows the line; for a line that is
// not checked as typed, no cursor), or the calculator is busy running it.
// The LCD shows that some frames after the ENTER (later on a loaded host,
// where a second ENTER on the emptied line would be DUP): the screen is read
// again for a second and a half; a line still shown then gets ENTER again
// (an ENTER of a loaded host may be lost as well), at most twice.
bool EmulatedCalculator::Taken(const std::string& commandLine, bool checked) {
  for (int i = 0; i < 3; ++i) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (Driver({"screen", "--annunciators"}, 30) != 0) return false;
      const std::string first = output_.substr(0, output_.find('\n'));
      const bool gone = checked ? !LineShown(output_.substr(first.size()), commandLine)
                                : output_.find("\xe2\x97\x82") == std::string::npos;
      if (first.find("busy") != std::string::npos || gone) return true;
    } while (std::chrono::steady_clock::now() < until);
    if (i < 2 && Driver({"keys", "ENTER"}, 60) != 0) return false;
  }
  std::fprintf(stderr, "hp48 driver: '%s' was not taken\n", commandLine.c_str());
  return false;
}

std::string EmulatedCalculator::Diagnostics() {
  std::string text = "start: " + startOutput_ + "\nlast call: " + output_;
  Driver({"status"}, 30);
  text += "\nstatus: " + output_;
  text += "\nscreen:\n" + Screen();
  std::ifstream log(state_ + "/x48ng/stderr.log");
  std::string line;
  text += "emulator's stderr:\n";
  while (std::getline(log, line)) text += line + "\n";
  return text;
}

std::string EmulatedCalculator::Screen() {
  Driver({"screen"}, 30);
  return output_;
}

std::vector<std::string> EmulatedCalculator::Pixels() {
  std::vector<std::string> rows;
  if (Driver({"screen", "--pixels"}, 30) != 0) return rows;
  // The bitmap comes first: 64 rows of 131 '#' and '.', then the text.
  size_t at = 0;
  while (rows.size() < 64 && at < output_.size()) {
    size_t end = output_.find('\n', at);
    if (end == std::string::npos) end = output_.size();
    std::string row = output_.substr(at, end - at);
    if (row.size() != 131 || row.find_first_not_of("#.") != std::string::npos) break;
    rows.push_back(row);
    at = end + 1;
  }
  if (rows.size() != 64) rows.clear();
  return rows;
}

bool EmulatedCalculator::WaitFor(const std::string& text, int seconds) {
  return Driver({"wait", text, std::to_string(seconds)}, seconds + 30) == 0;
}

bool EmulatedCalculator::WaitIdle(int seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int quiet = 0;
  while (std::chrono::steady_clock::now() < until) {
    if (Driver({"screen", "--annunciators"}, 30) != 0) return false;
    const std::string first = output_.substr(0, output_.find('\n'));
    quiet = first.find("busy") == std::string::npos && first.find("io") == std::string::npos ? quiet + 1 : 0;
    if (quiet == 3) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  return false;
}

// "-35 SF" typed as it stands would subtract on an empty stack: the sign is
// applied by NEG instead. One command line sets the flag and starts the
// server.
bool EmulatedCalculator::StartBinaryServer() { return Run("35 NEG SF SERVER") && WaitFor("Awaiting Server", 60); }
