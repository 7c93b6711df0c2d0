#include "hp48_calculator.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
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

}  // namespace

std::string EmulatedCalculator::HarnessFolder() {
  std::vector<fs::path> candidates;
  if (const char* env = std::getenv("VORLANE_HP48EMU"); env && *env) candidates.emplace_back(env);
  candidates.emplace_back("/work/shared/hp48emu");
  candidates.push_back(fs::path(VORLANE_SOURCE_DIR).parent_path() / "shared" / "hp48emu");
  for (const fs::path& c : candidates)
    if (IsHarness(c)) return fs::canonical(c).string();
  return {};
}

EmulatedCalculator::EmulatedCalculator(const std::string& stateFolder)
    : harness_(HarnessFolder()), state_(stateFolder), socket_("vorlane-interop-" + std::to_string(getpid())) {}

EmulatedCalculator::~EmulatedCalculator() {
  if (started_) Driver({"stop"}, 30);
}

int EmulatedCalculator::Driver(const std::vector<std::string>& args, int seconds) {
  std::string command = "EMU48_HOME=" + Quoted(state_) + " EMU48_SOCKET=" + Quoted(socket_) +
                        " EMU48_INHIBIT_SHUTDOWN=false timeout -k 5 " + std::to_string(seconds) + " " +
                        Quoted(harness_ + "/hp48emu.sh");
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

bool EmulatedCalculator::Start() {
  if (harness_.empty()) return false;
  fs::create_directories(state_);
  // The first start may build the emulator (a few seconds).
  started_ = true;
  if (Driver({"start", "gx", "--throttle"}, 240) != 0) return false;
  // The port is the output's last line.
  std::string out = output_;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  wire_ = out.substr(out.find_last_of('\n') + 1);
  struct stat st {};
  if (wire_.rfind("/dev/", 0) != 0 || stat(wire_.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  // Keys typed before the calculator shows its stack may be lost: on a busy
  // machine its start-up takes longer than the driver's own wait.
  if (WaitFor("1:", 30)) return true;  // the stack is shown
  // A blank display is a calculator that is off or asleep: ON wakes it, as
  // it would a user's.
  Driver({"keys", "ON"}, 30);
  return WaitFor("1:", 30);
}

bool EmulatedCalculator::Run(const std::string& commandLine) { return Driver({"run", commandLine}, 60) == 0; }

std::string EmulatedCalculator::Diagnostics() {
  std::string text = "driver: " + output_;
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

bool EmulatedCalculator::WaitFor(const std::string& text, int seconds) {
  return Driver({"wait", text, std::to_string(seconds)}, seconds + 30) == 0;
}

// "-35 SF" typed as it stands would subtract on an empty stack: the sign is
// applied by NEG instead.
bool EmulatedCalculator::StartBinaryServer() {
  return Run("35 NEG SF") && Run("SERVER") && WaitFor("Awaiting Server", 60);
}
