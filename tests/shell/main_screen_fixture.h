// Set-up shared by the main screen tests: a headless console that keeps a
// copy of the screen each time the program waits for a key, drives D: and E:
// mapped on temporary folders (D: holds the folders listed, E: is the start
// folder with HP48.INI and RU_Zedov), and the three permanent windows opened
// as start-up opens them.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "console/console.h"
#include "base/cp437.h"
#include "console/headless/headless.h"
#include "screen/settings.h"
#include "screen/window.h"
#include "shell/folder_list.h"
#include "support/tempdir.h"

// The screen as text rows (UTF-8), 1-based like the console's rows.
struct ScreenText {
  std::vector<std::string> Rows;  // Rows[0] is screen row 1
  std::string At(int x, int y, int len) const;
};

struct CellGrid {
  std::vector<console::Cell> Cells;  // row by row, 80 a row
  bool operator==(const CellGrid&) const = default;
  console::Cell At(int x, int y) const { return Cells.at(static_cast<size_t>((y - 1) * 80 + x - 1)); }
};
CellGrid CurrentCells();
ScreenText CurrentScreenText();

class RecordingConsole : public console::headless::HeadlessConsole {
 public:
  // The screen at every key the program waited for, as text and as cells.
  std::vector<ScreenText> Waits;
  std::vector<CellGrid> WaitCells;
  void PollInput(int timeoutMs, bool blocking) override;
};

class MainScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(25); }
  void TearDown() override;

  // Fresh console of lines, fresh globals, drives mapped, windows 1-3 open.
  void Start(int lines);
  // Makes a DOS folder of D: (or any path) the listed one and fills the panel.
  void ShowFolder(const std::string& dosPath);
  // Host files: n files in folder rel of D:, named by NameOf(i, n), size bytes each.
  void MakeFiles(const std::string& rel, int n, int size = 10);
  static std::string NameOf(int i, int n);
  // Runs the main loop on keys followed by Esc.
  void RunLoop(const std::string& keys);

  // Screen text of row r (1-based) inside the folder list window.
  std::string ListRow(int r) const;
  uint8_t ListAttr(int r) const;
  // Row r (1 to 5) of the information panel, 32 characters.
  std::string PanelRow(int r) const;

  int R() const { return AppSettings.ScreenLines - 2; }

  RecordingConsole& con() { return *con_; }
  TempDir drive_;  // D:
  TempDir start_;  // E:

 private:
  std::unique_ptr<RecordingConsole> con_;
};

// The list line of entry text as the window shows it: a blank, the text,
// blanks up to the window's 23 columns.
std::string ShownLine(const std::string& text);
