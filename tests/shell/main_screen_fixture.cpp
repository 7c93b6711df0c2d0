/*
 * Sets up the console, drives and global state the main screen tests start from, feeds scripted
 * keys to MainLoop and reads the outcome back from the console cells. Start installs the console
 * first; MakeFiles then fills a folder before ShowFolder makes it the listed one. RunLoop drives
 * MainLoop, whose blocking waits pass through PollInput and leave snapshots behind. Text positions
 * count from 1, while console::GetCell counts from 0.
 */
#include "main_screen_fixture.h"

#include <filesystem>

#include "shell/main_loop.h"

namespace fs = std::filesystem;

std::string ScreenText::At(int x, int y, int len) const {
  // Rows hold UTF-8; cut by code points.
  const std::string& row = Rows.at(static_cast<size_t>(y - 1));
  std::string out;
  int col = 1;
  for (size_t i = 0; i < row.size();) {
    size_t n = 1;
    auto c = static_cast<unsigned char>(row[i]);
    if (c >= 0xF0)
      n = 4;
    else if (c >= 0xE0)
      n = 3;
    else if (c >= 0xC0)
      n = 2;
    // x = 2 with len = 23 keeps columns 2 to 24; a two-byte "é" moves i by 2 but col by 1.
    if (col >= x && col < x + len) out += row.substr(i, n);
    i += n;
    ++col;
  }
  return out;
}

void RecordingConsole::PollInput(int timeoutMs, bool blocking) {
  if (blocking) {
    // Taken before the base class handles the wait, so it shows the screen as the key found it.
    // Both vectors grow together and share an index.
    Waits.push_back(CurrentScreenText());
    WaitCells.push_back(CurrentCells());
  }
  HeadlessConsole::PollInput(timeoutMs, blocking);
}

ScreenText CurrentScreenText() {
  ScreenText s;
  for (int y = 1; y <= console::ScreenRows(); ++y) {
    std::string row;
    for (int x = 0; x < console::kColumns; ++x)
      base::AppendUtf8(row, base::Cp437ToUnicode(console::GetCell(x, y - 1).Ch));
    s.Rows.push_back(row);
  }
  return s;
}

CellGrid CurrentCells() {
  CellGrid g;
  for (int r = 0; r < console::ScreenRows(); ++r)
    for (int c = 0; c < console::kColumns; ++c) g.Cells.push_back(console::GetCell(c, r));
  return g;
}

std::string ShownLine(const std::string& text) {
  std::string s = " " + text;
  // Also cuts longer text, and counts bytes, so a column is one byte only for ASCII.
  s.resize(23, ' ');
  return s;
}

void MainScreenTest::Start(int lines) {
  console::headless::Install(lines);
  con_ = std::make_unique<RecordingConsole>();
  console::SetBackend(con_.get());
  ResetWindows();
  ResetAppSettings();
  ResetFolderList();
  setenv("VORLANE_DRIVE_D", drive_.Path().c_str(), 1);
  setenv("VORLANE_DRIVE_E", start_.Path().c_str(), 1);
  dos::InitDrives();
  AppSettings.ScreenLines = static_cast<uint8_t>(lines);
  AppSettings.StartFolder = "E:";
  AppSettings.ConfiguredFolder = "D:\\";

  auto framed = [](const char* title) { return "\x11" + std::string(title) + "\x10"; };
  console::SetAttr(0x1F);
  console::SetWindow(1, 1, console::kColumns, lines);
  FillWindow(178, 0x13);
  console::SetAttr(0x17);
  OpenWindow(kInfoSlot, 27, 2, 60, 8, framed(" Renseignements "), 6, 0x1F, 0x17);
  console::ClrScr();
  console::SetAttr(0x47);
  // The frame leaves 23 columns and lines - 2 rows inside, as ShownLine and R() expect.
  OpenWindow(kListSlot, 1, 1, 25, static_cast<uint8_t>(lines), framed(" Catalogue HP/48 "), 5, 0x2E, 0x47);
  console::ClrScr();
  console::SetAttr(0x2E);
  OpenWindow(kWorkSlot, 27, 10, 79, static_cast<uint8_t>(lines - 1), framed(" HP48 VORLANE "), 0, 0x1F, 0x17);
  console::ClrScr();
}

void MainScreenTest::TearDown() {
  // Detached here because con_ is destroyed only after TearDown, with the fixture.
  console::SetBackend(nullptr);
  ResetWindows();
  ResetFolderList();
  unsetenv("VORLANE_DRIVE_D");
  unsetenv("VORLANE_DRIVE_E");
  dos::InitDrives();
}

void MainScreenTest::ShowFolder(const std::string& dosPath) {
  // A failure leaves only this method; the calling test runs on.
  ASSERT_EQ(dos::ChangeFolder(dosPath), dos::Ok) << dosPath;
  AppSettings.CurrentFolder = dosPath;
  DrawStatusPanel();
}

// Names in listing order (the host byte order): a letter, then the number.
// Small folders change letter every two entries, so that a letter has a
// second entry to jump to; large ones every 25.
std::string MainScreenTest::NameOf(int i, int n) {
  // With n = 600, i = 511 gives 511 / 25 = 20, hence U511.TXT.
  int step = n <= 52 ? 2 : 25;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%c%03d.TXT", 'A' + i / step, i);
  return buf;
}

void MainScreenTest::MakeFiles(const std::string& rel, int n, int size) {
  fs::path dir = fs::path(drive_.Path()) / rel;
  fs::create_directories(dir);
  std::string bytes(static_cast<size_t>(size), 'x');
  for (int i = 0; i < n; ++i) drive_.Write((fs::path(rel) / NameOf(i, n)).string(), bytes);
}

void MainScreenTest::RunLoop(const std::string& keys) {
  con().Keys(keys.empty() ? "Esc" : keys + " Esc");
  MainLoop();
  // A loop that ended before the final Esc leaves keys over and fails here.
  EXPECT_EQ(con().KeysLeft(), 0u);
}

std::string MainScreenTest::ListRow(int r) const { return CurrentScreenText().At(2, r + 1, 23); }
// Column 1, row r from 0 is the cell where ListRow(r) starts.
uint8_t MainScreenTest::ListAttr(int r) const { return console::GetCell(1, r).Attr; }
std::string MainScreenTest::PanelRow(int r) const { return CurrentScreenText().At(28, r + 2, 32); }
