// Set-up of the settings and start-up tests: drive D: mapped on a temporary
// folder that holds HP48.INI, the program started from a folder of it, a
// fresh headless console and fresh globals.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "dos/dos.h"
#include "console/console.h"
#include "base/cp437.h"
#include "base/exit.h"
#include "console/headless/headless.h"
#include "screen/settings.h"
#include "screen/window.h"
#include "shell/folder_list.h"
#include "support/tempdir.h"

// A settings file in the form SaveSettings writes.
inline std::string IniFile(const std::string& path, const std::string& port = "COM1", const std::string& baud = "9600",
                           const std::string& mode = "Xmodem", const std::string& size = "1024",
                           const std::string& lines = "25", const std::string& eol = "\r\n") {
  return "SET PATH " + path + eol + "SET PORT " + port + eol + "SET BAUD " + baud + eol + "SET MODE " + mode + eol +
         "SET SIZE " + size + eol + "SET LINE " + lines + eol;
}

class SettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char buf[4096];
    oldCwd_ = getcwd(buf, sizeof buf) ? buf : "/";
    drive_.Mkdir("HP/JEUX");
    drive_.Mkdir("START");
    setenv("VORLANE_DRIVE_D", drive_.Path().c_str(), 1);
    StartIn("START");
    hc_ = &console::headless::Install(25);
    ResetWindows();
    ResetAppSettings();
    ResetFolderList();
  }

  void TearDown() override {
    ResetWindows();
    dos::SetWriteLimit(-1);
    if (chdir(oldCwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << oldCwd_;
    unsetenv("VORLANE_DRIVE_D");
    unsetenv("VORLANE_DRIVE_E");
    dos::InitDrives();
  }

  // The program starts with this folder of D: current ("" for its root).
  void StartIn(const std::string& rel) {
    std::string host = drive_.Path() + (rel.empty() ? "" : "/" + rel);
    ASSERT_EQ(chdir(host.c_str()), 0) << host;
    dos::InitDrives();
  }

  void WriteIni(const std::string& bytes, const std::string& rel = "START") {
    drive_.Write(rel.empty() ? "HP48.INI" : rel + "/HP48.INI", bytes);
  }

  // Runs op, which must stop in the error panel (no key is scripted), and
  // gives the panel's text; "" when op ran through.
  template <typename Op>
  std::string PanelOf(Op op) {
    try {
      op();
    } catch (const console::headless::ScriptExhausted&) {
      int row = AppSettings.ScreenLines / 2;
      if (hc().CharAt(28, row - 1) != 218) return "(waiting without the panel)";
      return hc().TextAt(29, row, 22);
    }
    return "";
  }

  console::headless::HeadlessConsole& hc() { return *hc_; }
  TempDir drive_;  // D:

 private:
  std::string oldCwd_;
  console::headless::HeadlessConsole* hc_ = nullptr;
};
