// Saving HP48.INI (Enter in the configuration dialog) on a disk that has
// filled up: a real tmpfs of 64 KB when it can be mounted, and always the
// DOS layer's write limit. The save may work, be refused with code 11 or
// end the program, but HP48.INI is never left cut short: it is the old file
// or the new one, whole, so that the next start still reads it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "dos/dos.h"
#include "console/console.h"
#include "base/exit.h"
#include "console/headless/headless.h"
#include "screen/settings.h"
#include "screen/window.h"
#include "shell/settings_file.h"
#include "support/fault_fs.h"
#include "support/full_disk.h"
#include "support/tempdir.h"

namespace {

const char kOld[] =
    "SET PATH D:\\HP\r\nSET PORT COM1\r\nSET BAUD 9600\r\nSET MODE Xmodem\r\nSET SIZE 1024\r\nSET LINE 25\r\n";
const char kNew[] =
    "SET PATH D:\\HP\r\nSET PORT COM2\r\nSET BAUD 4800\r\nSET MODE Ymodem\r\nSET SIZE 128\r\nSET LINE 50\r\n";

class SettingsDiskFullTest : public FullDiskTest {
 protected:
  void SetUp() override {
    UseDisk(start_, "start");
    if (IsSkipped()) return;
    WriteHostFile(start_ + "/HP48.INI", kOld);
    setenv("VORLANE_DRIVE_D", start_.c_str(), 1);
    dos::InitDrives();
    hc_ = &console::headless::Install(25);
    ResetWindows();
    ResetAppSettings();
    AppSettings.StartFolder = "D:";
    AppSettings.ConfiguredFolder = "D:\\HP";
    // The values the dialog stores before it saves.
    AppSettings.Port = "COM2~";
    AppSettings.Speed = "4800~";
    AppSettings.Protocol = "Y~mod";
    AppSettings.Use1KBlocks = 0;
  }
  void TearDown() override {
    ResetWindows();
    unsetenv("VORLANE_DRIVE_D");
    dos::InitDrives();
    ReleaseDisk();
  }

  // How SaveSettings(50) ended: "saved", "refused" (false after a panel
  // whose key was given), "panel: <text>", or "fatal <number>".
  std::string Save() {
    try {
      return SaveSettings(50) ? "saved" : "refused";
    } catch (const console::headless::ScriptExhausted&) {
      return "panel: " + hc_->TextAt(29, 12, 22);
    } catch (const base::FatalError& e) {
      return "fatal " + std::to_string(e.Number);
    }
  }

  std::string Ini() const { return ReadHostFile(start_ + "/HP48.INI"); }
  // Anything in the start folder but HP48.INI and the tmpfs's filler: a
  // work file left behind.
  bool Leftover() const {
    for (const auto& e : std::filesystem::directory_iterator(start_)) {
      const std::string name = e.path().filename().string();
      if (name != "HP48.INI" && name != "filler") return true;
    }
    return false;
  }

 private:
  std::string start_;
  console::headless::HeadlessConsole* hc_ = nullptr;
};

INSTANTIATE_FULL_DISK_SUITE(SettingsDiskFullTest);

TEST_P(SettingsDiskFullTest, HP48IniIsTheOldFileOrTheNewOneWhole) {
  Exhaust(20);  // the file is cut after its first line
  const std::string how = Save();
  dos::SetWriteLimit(-1);
  if (how == "saved") {
    EXPECT_EQ(Ini(), kNew);
  } else {
    EXPECT_TRUE(how == "fatal " + std::to_string(dos::DiskFull) || how == "panel:  Plus de  PLACE DISQUE") << how;
    EXPECT_EQ(Ini(), kOld) << "after " << how;
  }
  EXPECT_FALSE(Leftover());
}

}  // namespace
