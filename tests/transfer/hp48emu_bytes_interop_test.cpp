// The calculator as the oracle of the object reader: corpus files sent by
// the program's own XMODEM sender to an emulated HP48GX (XRECV), then BYTES
// on the calculator, whose checksum and size must be what the details
// window shows. Runs where ../shared/hp48emu is present and its emulator
// can be built; skipped otherwise.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "com1_setup.h"
#include "console/headless/headless.h"
#include "hp48/object.h"
#include "serial/serial.h"
#include "support/hp48_calculator.h"
#include "support/tempdir.h"
#include "transfer/object_check.h"
#include "transfer/xmodem/sender.h"

namespace fs = std::filesystem;

namespace {

class Hp48EmuBytesInterop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    calc_ =
        new EmulatedCalculator((fs::temp_directory_path() / ("vorlane-bytes-" + std::to_string(getpid()))).string());
    outcome_ = calc_->Start();
    if (outcome_ == EmulatedCalculator::Outcome::NoEmulator) why_ = calc_->LastOutput();
    if (outcome_ == EmulatedCalculator::Outcome::Failed) why_ = calc_->Diagnostics();
  }
  static void TearDownTestSuite() {
    delete calc_;
    calc_ = nullptr;
    fs::remove_all(fs::temp_directory_path() / ("vorlane-bytes-" + std::to_string(getpid())));
  }
  void SetUp() override {
    if (outcome_ == EmulatedCalculator::Outcome::NoEmulator) GTEST_SKIP() << "no HP48 emulator here: " << why_;
    ASSERT_TRUE(outcome_ == EmulatedCalculator::Outcome::Ready) << "the emulated calculator did not come up:\n" << why_;
    console::headless::Install(25);
  }
  void TearDown() override { ClosePort(1); }

  // The calculator's stack after 'NAME' RCL BYTES: checksum and size as
  // shown once it is idle.
  static void Bytes(const std::string& name, std::string& checksum, std::string& size) {
    calc_->Keys({"ON"});
    calc_->Keys({"ON"});
    calc_->Run("CLEAR '" + name + "' RCL BYTES");
    calc_->WaitIdle(30);
    std::string screen = calc_->Screen();
    std::smatch m;
    if (std::regex_search(screen, m, std::regex("2:\\s+(# [0-9]+d)\\s*\\n1:\\s+([0-9.]+)"))) {
      checksum = m[1];
      size = m[2];
    }
  }

  static EmulatedCalculator* calc_;
  static EmulatedCalculator::Outcome outcome_;
  static std::string why_;
};
EmulatedCalculator* Hp48EmuBytesInterop::calc_ = nullptr;
EmulatedCalculator::Outcome Hp48EmuBytesInterop::outcome_ = EmulatedCalculator::Outcome::NoEmulator;
std::string Hp48EmuBytesInterop::why_;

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
  ASSERT_TRUE(OpenCom1WithDriveT(calc_->Wire(), dir.Path()));
  ASSERT_EQ(dos::ChangeFolder("T:\\"), 0);
  for (const Case& c : cases) {
    fs::copy_file(fs::path(VORLANE_SOURCE_DIR) / "tests/fixtures" / c.Fixture, fs::path(dir.Path()) / "OBJ.HP",
                  fs::copy_options::overwrite_existing);
    calc_->Keys({"ON"});
    calc_->Run("'" + std::string(c.Variable) + "' XRECV");
    FlushReceive(1);
    ASSERT_TRUE(xmodem::SendFile(Com1(), "OBJ.HP", false, false)) << c.Fixture;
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
    EXPECT_FALSE(checksum.empty()) << c.Fixture << ": " << calc_->Screen();
    EXPECT_TRUE(has("(" + checksum + ")")) << c.Fixture << ": the calculator shows " << checksum;
    EXPECT_TRUE(has("Taille    : " + size + " octets")) << c.Fixture << ": the calculator shows " << size;
  }
}

}  // namespace
