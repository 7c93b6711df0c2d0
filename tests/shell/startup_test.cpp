/*
 * Drives the start, the main screen and the end of the program on a headless console and a
 * temporary drive, and checks what is drawn, what is put back and which exit code results. Keys
 * are queued before a run because it would otherwise wait for them. CharAt, AttrAt and TextAt
 * count columns and rows from 1, console::GetCell and console::Text() from 0. LoadSettings comes
 * before DrawMainScreen, since the height of the layout is a setting.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>

#include "settings_fixture.h"
#include "shell/main_screen.h"
#include "shell/program.h"
#include "shell/settings_file.h"
#include "transfer/commands.h"

namespace {

class StartupTest : public SettingsFixture {};

std::string Text(int x, int y, int len, console::headless::HeadlessConsole& hc) { return hc.TextAt(x, y, len); }

// lines is the height of the layout, which may be less than the screen's. The background points
// lie in gaps: column 26 between the folder list and the panels, 61 beside slot 1, row 9 between
// slots 1 and 3, column 80 beside slot 3 and the last row below it.
void ExpectMainScreen(console::headless::HeadlessConsole& hc, int lines) {
  // Background: cyan on blue dark shade wherever no window lies.
  for (auto [x, y] : {std::pair{26, 1}, {26, lines}, {80, 1}, {80, lines}, {61, 9}, {30, 9}, {40, lines}}) {
    EXPECT_EQ(hc.CharAt(x, y), 178) << x << "," << y;
    EXPECT_EQ(hc.AttrAt(x, y), 0x13) << x << "," << y;
  }
  // Logo and help hint.
  EXPECT_EQ(Text(63, 2, 16, hc), "█ █ ███  █   ███");
  EXPECT_EQ(Text(63, 4, 16, hc), "███ ███ █ █  ███");
  EXPECT_EQ(Text(63, 6, 16, hc), "█ █ █     █  ███");
  EXPECT_EQ(hc.AttrAt(63, 2), 0x9F);
  EXPECT_EQ(hc.AttrAt(78, 6), 0x9F);
  EXPECT_EQ(Text(63, 8, 13, hc), "◄ F1 = AIDE ►");
  EXPECT_EQ(hc.AttrAt(63, 8), 0x4E);
  EXPECT_EQ(hc.AttrAt(75, 8), 0x4E);
  EXPECT_EQ(hc.CharAt(76, 8), 178);
  // Slot 1: solid blocks, title centred.
  EXPECT_EQ(Text(27, 2, 34, hc), "█▄▄▄▄▄▄▄◄ Renseignements ►▄▄▄▄▄▄▄█");
  EXPECT_EQ(hc.AttrAt(27, 2), 0x17);
  EXPECT_EQ(hc.AttrAt(35, 2), 0x1F);
  std::string bottom = "█";
  for (int i = 0; i < 32; ++i) bottom += "▀";
  EXPECT_EQ(Text(27, 8, 34, hc), bottom + "█");
  // Slot 2: double line down to the last row of the layout.
  EXPECT_EQ(Text(1, 1, 25, hc), "╔══◄ Catalogue HP/48 ►══╗");
  EXPECT_EQ(hc.AttrAt(4, 1), 0x2E);
  EXPECT_EQ(hc.AttrAt(1, 1), 0x47);
  EXPECT_EQ(Text(1, lines, 25, hc), "╚═══════════════════════╝");
  EXPECT_EQ(hc.CharAt(1, lines - 1), 186);
  // Slot 3: blank frame in 17h, title in 1Fh, interior from row 11 to L - 2.
  EXPECT_EQ(Text(27, 10, 53, hc), std::string(18, ' ') + "◄ HP48 VORLANE ►" + std::string(19, ' '));
  EXPECT_EQ(hc.AttrAt(27, 10), 0x17);
  // The title starts 18 columns after column 27, so at 45; 18 + 16 + 19 make the 53 columns of the
  // frame.
  EXPECT_EQ(hc.AttrAt(45, 10), 0x1F);
  EXPECT_EQ(hc.AttrAt(79, lines - 1), 0x17);
  EXPECT_EQ(hc.AttrAt(28, lines - 2), 0x2E);
  // Credits: five lines of 40 at column 5 of rows 2 to 6 of the work area.
  for (int r = 0; r < 5; ++r) {
    // The interior starts at column 28, so its column 5 is 32 and 40 columns end at 71; the cells
    // at 31 and 72 show that the credits' colour stops there. FRANCE in the third line has colours
    // of its own, checked below.
    for (int x = 32; x < 72; ++x) {
      bool word = r == 2 && x >= 39 && x <= 44;
      if (!word) {
        EXPECT_EQ(hc.AttrAt(x, 12 + r), 0x2B) << x << "," << 12 + r;
      }
    }
    EXPECT_EQ(hc.AttrAt(31, 12 + r), 0x2E);
    EXPECT_EQ(hc.AttrAt(72, 12 + r), 0x2E);
  }
  EXPECT_EQ(Text(32, 12, 15, hc), " HP Vorlane 1.0");
  EXPECT_EQ(Text(39, 14, 6, hc), "FRANCE");
  const uint8_t wordAttrs[6] = {0x21, 0x21, 0x2F, 0x2F, 0x24, 0x24};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(hc.AttrAt(39 + i, 14), wordAttrs[i]) << i;
}

TEST_F(StartupTest, MainScreenOn25Lines) {
  WriteIni(IniFile("D:\\HP"));
  LoadSettings();
  DrawMainScreen();
  ExpectMainScreen(hc(), 25);
  EXPECT_EQ(CurrentSlot, kWorkSlot);
  // Counted from 0, so 27 is column 28 and 22 is row 23, the last interior row of a 25-line
  // layout.
  EXPECT_EQ(console::Text().Left, 27);
  EXPECT_EQ(console::Text().Bottom, 22);
}

TEST_F(StartupTest, MainScreenOn43LinesLeavesTheRowsBelowBlank) {
  WriteIni(IniFile("D:\\HP", "COM1", "9600", "Xmodem", "1024", "43"));
  LoadSettings();
  DrawMainScreen();
  EXPECT_EQ(console::ScreenRows(), 50);
  ExpectMainScreen(hc(), 43);
  // ASSERT stops at the first wrong cell instead of reporting up to 560 of them.
  for (int y = 44; y <= 50; ++y)
    for (int x = 1; x <= 80; ++x)
      ASSERT_EQ(console::GetCell(x - 1, y - 1), (console::Cell{' ', 0x07})) << x << "," << y;
}

TEST_F(StartupTest, ShowCreditsDrawsTheWorkAreaAgain) {
  WriteIni(IniFile("D:\\HP"));
  LoadSettings();
  DrawMainScreen();
  std::vector<console::Cell> drawn;
  for (int i = 0; i < 80 * 25; ++i) drawn.push_back(console::GetCell(i % 80, i / 80));
  console::Write("lignes d'un transfert");
  // Another window is current when ShowCredits is called, so it has to select the work area itself
  // as well as repaint it.
  SelectWindow(kListSlot, 1);
  ShowCredits();
  for (int i = 0; i < 80 * 25; ++i)
    ASSERT_EQ(console::GetCell(i % 80, i / 80), drawn[i]) << i % 80 + 1 << "," << i / 80 + 1;
  EXPECT_EQ(CurrentSlot, kWorkSlot);
}

TEST_F(StartupTest, EscEndsTheWholeRunAndPutsEverythingBack) {
  drive_.Write("HP/JEUX/RISK.OBJ", "HPHP48-W");
  WriteIni(IniFile("D:\\HP"));
  // The cursor is hidden first, so finding it visible at the end proves that the run turned it on.
  HideCursor();
  hc().Keys("Esc");
  EXPECT_EQ(RunSession(), 0);
  EXPECT_EQ(dos::CurrentFolder(), "D:\\START");
  EXPECT_EQ(EntryCount, 0);
  EXPECT_TRUE(FolderEntries.empty());
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x)
      ASSERT_EQ(console::GetCell(x - 1, y - 1), (console::Cell{' ', 0x07})) << x << "," << y;
  EXPECT_TRUE(console::CursorVisible());
  const console::TextState& t = console::Text();
  EXPECT_EQ(t.Left, 0);
  EXPECT_EQ(t.Top, 0);
  EXPECT_EQ(t.Right, 79);
  EXPECT_EQ(t.Bottom, 24);
  EXPECT_EQ(t.Attr, 0x07);
  for (int s = 1; s <= kWindowSlots; ++s) EXPECT_FALSE(WindowSlots[s].Open) << s;
}

TEST_F(StartupTest, AltXEndsTheRunToo) {
  WriteIni(IniFile("D:\\HP", "COM1", "9600", "Xmodem", "1024", "50"));
  hc().Keys("Alt-X");
  EXPECT_EQ(RunSession(), 0);
  EXPECT_EQ(console::ScreenRows(), 50) << "the text mode stays";
  EXPECT_EQ(console::Text().Bottom, 49);
  EXPECT_EQ(hc().AttrAt(80, 50), 0x07);
}

// In DOS "D:" alone means the drive's current folder, here D:\HP\JEUX, so ShutDown must turn the
// stored "D:" into the root.
TEST_F(StartupTest, StartedFromTheRootTheRootComesBack) {
  WriteIni(IniFile("D:\\HP"), "");
  StartIn("");
  StartUp();
  EXPECT_EQ(AppSettings.StartFolder, "D:");
  // The user has moved on to another folder of the drive.
  ASSERT_EQ(dos::ChangeFolder("D:\\HP\\JEUX"), dos::Ok);
  AppSettings.CurrentFolder = "D:\\HP\\JEUX";
  ShutDown();
  EXPECT_EQ(dos::CurrentFolder(), "D:\\");
}

TEST_F(StartupTest, AFolderOnAnotherDriveIsLeftAtTheEnd) {
  TempDir other;
  other.Mkdir("HP");
  setenv("VORLANE_DRIVE_E", other.Path().c_str(), 1);
  StartIn("START");
  WriteIni(IniFile("E:\\HP"));
  hc().Keys("Esc");
  EXPECT_EQ(RunSession(), 0);
  EXPECT_EQ(dos::CurrentDrive(), 'D');
  EXPECT_EQ(dos::CurrentFolder(), "D:\\START");
}

// RunSession returns the exit code of a fatal panel, where LoadSettings itself throws.
TEST_F(StartupTest, WithoutTheFileTheRunEndsWithOneAndNothingDrawn) {
  hc().Keys("Enter");
  EXPECT_EQ(RunSession(), 1);
  EXPECT_EQ(hc().CharAt(1, 1), ' ');
  EXPECT_EQ(hc().CharAt(28, 11), ' ');
  EXPECT_TRUE(console::KeyPressed());
}

TEST_F(StartupTest, AStartFolderGoneAtTheEndShowsCode8) {
  WriteIni(IniFile("D:\\HP"));
  StartUp();
  // ShutDown then has no folder to return to and shows the same text as a load with a bad folder.
  std::filesystem::remove_all(drive_.Path() + "/START");
  EXPECT_EQ(PanelOf(ShutDown), " Répertoire incorrecte");
}

TEST_F(StartupTest, StartUpClearsTheMarksAndFillsThePanel) {
  MarkedCount = 3;
  drive_.Write("HP/A.TXT", "a");
  WriteIni(IniFile("D:\\HP"));
  StartUp();
  EXPECT_EQ(MarkedCount, 0);
  EXPECT_GE(EntryCount, 1);
}

// A killed run's temporaries (a partial catalogue beside RU_Zedov, a file
// of the folder listed) are gone once the program has started again; a
// running program's are not.
TEST_F(StartupTest, StartUpRemovesWhatKilledRunsLeft) {
  // The child's process number goes into the file name. waitpid reaps the child, so its number no
  // longer belongs to a process, while the test's parent stands for a running one. _exit leaves
  // without the exit handlers copied from the test.
  pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  const std::string dead = ".vorlane-" + std::to_string(child) + "-0-0123abcd.tmp";
  const std::string live = ".vorlane-" + std::to_string(getppid()) + "-0-0123abcd.tmp";
  for (const char* folder : {"START/", "HP/"}) {
    drive_.Write(folder + dead, std::string(5000, 'z'));
    drive_.Write(folder + live, "live");
  }
  WriteIni(IniFile("D:\\HP"));
  StartUp();
  for (const char* folder : {"START/", "HP/"}) {
    EXPECT_FALSE(std::filesystem::exists(drive_.Path() + "/" + folder + dead)) << folder;
    EXPECT_TRUE(std::filesystem::exists(drive_.Path() + "/" + folder + live)) << folder;
  }
}

// The ways out of the program, each with its exit code; a fatal error puts
// the terminal back (the exit hooks) before its one line on standard error.
TEST(ProgramEnding, EveryWayOutGivesItsCode) {
  // The bodies that never return need -> int: without it they would yield void and not fit
  // std::function<int()>. The numbers 29 and 203 appear in the message alone; both ways end with
  // code 2.
  const struct {
    const char* Name;
    std::function<int()> Body;
    int Code;
    std::string Message;  // expected on standard error after the hooks ran
  } cases[] = {
      {"normal end", [] { return 0; }, 0, ""},
      {"fatal error panel", []() -> int { base::EndProgram(1, "vorlane : erreur 1 : HP48.INI inexistant !\n"); }, 1,
       "vorlane : erreur 1 : HP48.INI inexistant !\n"},
      {"fatal error", []() -> int { base::Fatal(29, "écriture impossible"); }, 2,
       "vorlane: erreur fatale 29: écriture impossible\n"},
      {"memory exhausted", []() -> int { throw std::bad_alloc(); }, 2, "vorlane: erreur fatale 203: mémoire épuisée\n"},
  };
  for (const auto& c : cases) {
    // Hooks left by other tests could write into the captured text; the second clearing keeps this
    // one from running later.
    base::ClearExitHooks();
    base::RegisterExitHook([] { std::fputs("[hooks]", stderr); });
    ::testing::internal::CaptureStderr();
    int code = RunGuarded(c.Body);
    std::string err = ::testing::internal::GetCapturedStderr();
    base::ClearExitHooks();
    EXPECT_EQ(code, c.Code) << c.Name;
    EXPECT_EQ(err, "[hooks]" + c.Message) << c.Name;
  }
}

}  // namespace
