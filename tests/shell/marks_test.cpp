// Marking files, entering folders and clearing the marks through the main loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "main_screen_fixture.h"
#include "base/cp437.h"
#include "shell/main_loop.h"

namespace {

int CountEvents(const std::vector<std::string>& events, const std::string& e) {
  return static_cast<int>(std::count(events.begin(), events.end(), e));
}

TEST_F(MainScreenTest, ThirtyOneMarksThenSilence) {
  MakeFiles("", 40);
  ShowFolder("D:\\");
  std::string keys;
  for (int i = 0; i < 32; ++i) keys += "Enter ";
  RunLoop(keys);
  EXPECT_EQ(MarkedCount, 31);
  EXPECT_EQ(CurrentEntry, 32);  // each mark moved the bar down; the refused one did not
  EXPECT_EQ(MarkedFiles[30].FileName, NameOf(30, 40));
  EXPECT_EQ(MarkedFiles[30].Folder, "D:");
  EXPECT_EQ(CountEvents(con().Events, "tone 100"), 31);
  EXPECT_EQ(CountEvents(con().Events, "sleep 15"), 31);
  EXPECT_EQ(con().Bells(), 0);
}

TEST_F(MainScreenTest, TheSameFileTwice) {
  MakeFiles("", 1);
  ShowFolder("D:\\");
  RunLoop("Enter Enter");
  ASSERT_EQ(MarkedCount, 2);
  EXPECT_EQ(MarkedFiles[0].FileName, "A000.TXT");
  EXPECT_EQ(MarkedFiles[1].FileName, "A000.TXT");
  EXPECT_EQ(ListAttr(1), 0x4F);  // a single entry keeps the bar
}

// Root entries: ROOT.TXT, SUB; SUB holds ., .., X.TXT.
TEST_F(MainScreenTest, MarksStayAcrossFoldersAndBackspaceClearsThem) {
  drive_.Write("ROOT.TXT", "r");
  drive_.Write("SUB/X.TXT", "x");
  ShowFolder("D:\\");
  RunLoop("Enter Enter Down Down Enter Home Down Enter");
  EXPECT_EQ(AppSettings.CurrentFolder, "D:");
  EXPECT_EQ(dos::CurrentFolder(), "D:\\");
  ASSERT_EQ(MarkedCount, 2);
  EXPECT_EQ(MarkedFiles[0].Folder, "D:");
  EXPECT_EQ(MarkedFiles[0].FileName, "ROOT.TXT");
  EXPECT_EQ(MarkedFiles[1].Folder, "D:\\SUB");
  EXPECT_EQ(MarkedFiles[1].FileName, "X.TXT");
  EXPECT_EQ(CountEvents(con().Events, "tone 500"), 2);
  // Back at the root after a rebuild: ROOT.TXT under the bar, SUB below.
  EXPECT_EQ(CurrentEntry, 1);
  EXPECT_EQ(ListRow(1), ShownLine(FormatEntryLine(1)));
  RunLoop("Down");
  EXPECT_EQ(ListAttr(1), 0x74);

  RunLoop("Down Backspace");
  EXPECT_EQ(MarkedCount, 0);
  for (const MarkedFile& m : MarkedFiles) {
    EXPECT_EQ(m.Folder, "");
    EXPECT_EQ(m.FileName, "");
  }
  EXPECT_EQ(CurrentEntry, 1);
  EXPECT_EQ(ListAttr(2), 0x47);
}

// The folder went away after the list was read: code 10, nothing changes,
// and the key that closed the panel is the next command.
TEST_F(MainScreenTest, AFolderThatCannotBeEntered) {
  drive_.Mkdir("LIST/GONE");
  drive_.Write("LIST/Z.TXT", "z");
  ShowFolder("D:\\LIST");  // ., .., GONE, Z.TXT
  std::string panelBefore = PanelRow(2);
  std::filesystem::remove(drive_.Path() + "/LIST/GONE");
  RunLoop("Down Down Enter Down");
  ASSERT_GE(con().Waits.size(), 4u);
  const ScreenText& error = con().Waits[3];
  EXPECT_EQ(error.At(29, 12, 22), base::ToUtf8(base::Cp(" Répertoire inexistant")));
  EXPECT_EQ(CurrentEntry, 4);
  EXPECT_EQ(CursorRow, 4);
  EXPECT_EQ(AppSettings.CurrentFolder, "D:\\LIST");
  EXPECT_EQ(EntryCount, 4);
  EXPECT_EQ(PanelRow(2), panelBefore);
  EXPECT_EQ(CurrentScreenText().At(27, 12, 27), con().Waits[2].At(27, 12, 27));
  EXPECT_EQ(CountEvents(con().Events, "tone 500"), 1);
}

// The folder shown went away (with its parents, maybe): Enter on ".." goes
// up to the nearest folder that still exists, with no error panel, and the
// list shows that folder from its first entry.
TEST_F(MainScreenTest, DotDotInAFolderThatWentAwayGoesUpToOneThatExists) {
  const struct {
    const char* Removed;  // below D:, removed after the list was read
    const char* Lands;
  } cases[] = {
      {"A/B/C", "D:\\A\\B"},
      {"A/B", "D:\\A"},
      {"A", "D:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Removed);
    std::filesystem::remove_all(drive_.Path() + "/A");
    drive_.Mkdir("A/B/C");
    drive_.Write("A/B/C/X.TXT", "x");
    drive_.Write("A/KEEP.TXT", "k");
    ShowFolder("D:\\A\\B\\C");  // ., .., X.TXT
    std::filesystem::remove_all(drive_.Path() + "/" + c.Removed);
    con().Waits.clear();
    RunLoop("Down Enter");
    EXPECT_EQ(AppSettings.CurrentFolder, c.Lands);
    EXPECT_EQ(dos::CurrentFolder(), std::string(c.Lands) + (std::string(c.Lands).size() == 2 ? "\\" : ""));
    for (const ScreenText& wait : con().Waits) EXPECT_EQ(wait.At(29, 12, 22).find("inexistant"), std::string::npos);
    EXPECT_EQ(CurrentEntry, 1);
    EXPECT_EQ(PanelRow(2).substr(0, 8 + std::string(c.Lands).size()), std::string(" Chemin ") + c.Lands);
  }
}

TEST_F(MainScreenTest, EscClosingTheErrorPanelEndsTheLoop) {
  drive_.Mkdir("LIST/GONE");
  ShowFolder("D:\\LIST");
  std::filesystem::remove(drive_.Path() + "/LIST/GONE");
  RunLoop("Down Down Enter");  // the Esc that RunLoop adds closes the panel
  EXPECT_EQ(QuitRequested, true);
  EXPECT_EQ(CurrentEntry, 3);
}

// A SET PATH of "\" alone: the first Enter on a folder only replaces it
// with the full root path of the current drive.
TEST_F(MainScreenTest, BackslashAloneBecomesTheRootPath) {
  drive_.Write("SUB/X.TXT", "x");
  ASSERT_EQ(dos::ChangeFolder("D:\\SUB"), dos::Ok);
  AppSettings.CurrentFolder = "\\";
  DrawStatusPanel();  // the root of D: : SUB
  ASSERT_EQ(EntryCount, 1);
  RunLoop("Enter");
  EXPECT_EQ(AppSettings.CurrentFolder, "D:");
  EXPECT_EQ(dos::CurrentFolder(), "D:\\");
  RunLoop("Enter");
  EXPECT_EQ(AppSettings.CurrentFolder, "D:\\SUB");
}

}  // namespace
