#include "support/hp48_calculator.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <thread>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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
EmulatedCalculator::~EmulatedCalculator() {
  if (!started_) return;
  Driver({"stop"}, 30);
  const char* tmp = std::getenv("TMUX_TMPDIR");
  std::error_code ec;
  fs::remove(fs::path(tmp && *tmp ? tmp : "/tmp") / ("tmux-" + std::to_string(getuid())) / socket_, ec);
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
  fs::create_directories(state_);
  started_ = true;
  int rc = Driver({"start", model, "--throttle"}, 120);
  startOutput_ = output_;
  if (rc != 0) return Outcome::Failed;
  // The port is the output's last line.
  std::string out = output_;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  wire_ = out.substr(out.find_last_of('\n') + 1);
  struct stat st {};
  if (wire_.rfind("/dev/", 0) != 0 || stat(wire_.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return Outcome::Failed;
  // Keys typed before the calculator shows its stack may be lost: on a busy
  // machine its start-up takes longer than the driver's own wait.
  return WaitFor("1:", 30) ? Outcome::Ready : Outcome::Failed;
}

bool EmulatedCalculator::Keys(const std::vector<std::string>& keys) {
  std::vector<std::string> args{"keys"};
  args.insert(args.end(), keys.begin(), keys.end());
  return Driver(args, 60) == 0;
}

bool EmulatedCalculator::Run(const std::string& commandLine) { return Driver({"run", commandLine}, 60) == 0; }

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
// applied by NEG instead.
bool EmulatedCalculator::StartBinaryServer() {
  return Run("35 NEG SF") && Run("SERVER") && WaitFor("Awaiting Server", 60);
}
