// The calculator as the oracle of the object reader: corpus files sent by
// the program's own XMODEM sender to an emulated HP48GX (XRECV), then BYTES
// on the calculator, whose checksum and size must be what the details
// window shows. Runs where ../shared/hp48emu is present and its emulator
// starts; skipped otherwise. The emulator gets a state folder and a tmux
// socket of its own.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "com1_setup.h"
#include "console/headless.h"
#include "hp48/object.h"
#include "serial/serial.h"
#include "support/tempdir.h"
#include "transfer/object_check.h"
#include "transfer/sender.h"

namespace fs = std::filesystem;

namespace {

// Looked for where the Kermit calculator tests look: VORLANE_HP48EMU, the
// shared folder, or ../shared beside the source tree.
std::string Harness() {
  const fs::path src(VORLANE_SOURCE_DIR);
  std::vector<fs::path> folders;
  if (const char* env = std::getenv("VORLANE_HP48EMU"); env && *env) folders.emplace_back(env);
  folders.insert(folders.end(), {"/work/shared/hp48emu", src / "../shared/hp48emu", src / "../../shared/hp48emu"});
  for (const fs::path& f : folders)
    if (fs::exists(f / "hp48emu.sh")) return fs::canonical(f / "hp48emu.sh").string();
  return {};
}

// Runs the harness with the test's own state and socket; its output.
std::string Emu(const std::string& args, int* status = nullptr) {
  static const std::string env = "EMU48_HOME=" + (fs::temp_directory_path() / ("vorlane-bytes-" + std::to_string(getpid()))).string() +
                                 " EMU48_SOCKET=vorlane-bytes-" + std::to_string(getpid()) + " ";
  std::string out;
  FILE* p = popen((env + "timeout 120 " + Harness() + " " + args + " 2>&1").c_str(), "r");
  if (!p) return out;
  std::array<char, 512> buf;
  while (fgets(buf.data(), buf.size(), p)) out += buf.data();
  int rc = pclose(p);
  if (status) *status = rc;
  return out;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

class Hp48EmuBytesInterop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (Harness().empty()) return;
    int rc = 0;
    std::string out = Emu("start gx --throttle", &rc);
    std::smatch m;
    if (rc == 0 && std::regex_search(out, m, std::regex("/dev/pts/[0-9]+"))) wire_ = m.str();
    else why_ = out;
  }
  static void TearDownTestSuite() {
    if (!wire_.empty()) Emu("stop");
    fs::remove_all(fs::temp_directory_path() / ("vorlane-bytes-" + std::to_string(getpid())));
  }
  void SetUp() override {
    if (Harness().empty()) GTEST_SKIP() << "no ../shared/hp48emu beside the source tree";
    if (wire_.empty()) GTEST_SKIP() << "the emulated calculator did not start: " << why_;
    console::headless::Install(25);
  }
  void TearDown() override { ClosePort(1); }

  // The calculator's stack after 'NAME' RCL BYTES: checksum and size as shown.
  static void Bytes(const std::string& name, std::string& checksum, std::string& size) {
    Emu("keys ON");
    Emu("keys ON");
    Emu("run CLEAR");
    Emu("run " + Quote("'" + name + "' RCL BYTES"));
    std::string screen = Emu("screen");
    std::smatch m;
    if (std::regex_search(screen, m, std::regex("2:\\s+(# [0-9]+d)\\s*\\n1:\\s+([0-9.]+)"))) {
      checksum = m[1];
      size = m[2];
    }
  }

  static std::string wire_, why_;
};
std::string Hp48EmuBytesInterop::wire_, Hp48EmuBytesInterop::why_;

// Real files of three kinds: programs, a library, a code object (the
// calculator's own objects are checked by the reader's tests).
TEST_F(Hp48EmuBytesInterop, BytesOnTheCalculatorIsWhatTheDetailsShow) {
  struct Case {
    const char* Fixture;
    const char* Variable;
  } cases[] = {{"hp48/MATH/Math.obj", "VMA"},
               {"hp48/UTIL/tea48.lib", "VTE"},
               {"objects/JEUX/CHIP/c48", "VCH"},
               {"hp48/JEUX/Risk.obj", "VRI"}};
  TempDir dir;
  ASSERT_TRUE(OpenCom1WithDriveT(wire_, dir.Path()));
  ASSERT_EQ(dos::ChangeFolder("T:\\"), 0);
  uint8_t buffer[1025];
  for (const Case& c : cases) {
    fs::copy_file(fs::path(VORLANE_SOURCE_DIR) / "tests/fixtures" / c.Fixture, fs::path(dir.Path()) / "OBJ.HP",
                  fs::copy_options::overwrite_existing);
    Emu("keys ON");
    Emu("run " + Quote("'" + std::string(c.Variable) + "' XRECV"));
    FlushReceive(1);
    ASSERT_TRUE(SendFile(1, "OBJ.HP", buffer, false, false)) << c.Fixture;
    std::string checksum, size;
    Bytes(c.Variable, checksum, size);
    bool found = false;
    hp48::ObjectReport r = ExamineDosFile("T:\\OBJ.HP", found);
    ASSERT_TRUE(found);
    // The details window's lines say the same as the calculator.
    const std::vector<std::string> lines = hp48::DetailLines(r);
    auto has = [&](const std::string& s) {
      for (const std::string& l : lines)
        if (l.find(s) != std::string::npos) return true;
      return false;
    };
    EXPECT_FALSE(checksum.empty()) << c.Fixture << ": " << Emu("screen");
    EXPECT_TRUE(has("(" + checksum + ")")) << c.Fixture << ": the calculator shows " << checksum;
    EXPECT_TRUE(has("Taille    : " + size + " octets")) << c.Fixture << ": the calculator shows " << size;
  }
}

}  // namespace
