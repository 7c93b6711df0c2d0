// List lines, marked names and colours, and the information panel.
#include <gtest/gtest.h>

#include <filesystem>

#include "main_screen_fixture.h"
#include "screen/text.h"
#include "shell/main_loop.h"

namespace {

struct LineCase {
  const char* Name;
  uint8_t Attr;
  int32_t Size;
  const char* Line;
  const char* Marked;
};

const LineCase kLines[] = {
    {"README.TXT", dos::Archive, 1234, "README  .TXT    1234", "README.TXT"},
    {"ABCDEFGH.TXT", dos::Archive, 12345678, "ABCDEFGH.TXT12345678", "ABCDEFGH.TXT"},
    {"ABCDEFGH.TXT", dos::Archive, 1234, "ABCDEFGH.TXT    1234", "ABCDEFGH.TXT"},
    {"README", dos::Archive, 0, "README  .          0", "README.   "},
    {"ABCDEFGH", 0, 7, "ABCDEFGH.          7", "ABCDEFGH.   "},
    {"A.B", 0, 1, "A       .B         1", "A.B  "},
    {".", dos::Directory, 0, ".       .   <DIR>", nullptr},
    {"..", dos::Directory, 0, "..      .   <DIR>", nullptr},
    {"GAMES", dos::Directory, 0, "GAMES   .   <DIR>", nullptr},
    {"HP.48", dos::Directory | dos::ReadOnly, 0, "HP      .48 <DIR>", nullptr},
};

TEST(FolderListLines, FormatAndMarkedName) {
  for (const LineCase& c : kLines) {
    ResetFolderList();
    FolderEntries.push_back(FolderEntry{c.Attr, c.Size, c.Name});
    EntryCount = 1;
    EXPECT_EQ(FormatEntryLine(1), c.Line) << c.Name;
    if (c.Marked) {
      EXPECT_EQ(MarkedName(FormatEntryLine(1)), c.Marked) << c.Name;
    }
  }
  EXPECT_EQ(FormatEntryLine(2), "");
  EXPECT_EQ(FormatEntryLine(0), "");
  ResetFolderList();
  EXPECT_EQ(FormatEntryLine(1), "Aucun fichier");
  EXPECT_EQ(FormatEntryLine(7), "Aucun fichier");
}

// Only the name counts: a file of the same name in another folder shows as
// marked too; the bar itself never shows the mark.
TEST_F(MainScreenTest, MarkedLinesUseTheMarkedColours) {
  drive_.Write("ONE/README.TXT", "1");
  drive_.Write("TWO/OTHER.TXT", "2");
  drive_.Write("TWO/README", "3");
  drive_.Write("TWO/README.TXT", "4");
  ShowFolder("D:\\ONE");
  RunLoop("Down Down Enter");  // ., .., README.TXT
  ASSERT_EQ(MarkedCount, 1);
  EXPECT_EQ(MarkedFiles[0].Folder, "D:\\ONE");
  EXPECT_EQ(MarkedFiles[0].FileName, "README.TXT");

  ShowFolder("D:\\TWO");  // ., .., OTHER.TXT, README, README.TXT
  RunLoop("Down Down Down Down");
  EXPECT_EQ(ListRow(5), ShownLine(FormatEntryLine(5)));
  EXPECT_EQ(ListAttr(3), 0x47);  // OTHER.TXT
  EXPECT_EQ(ListAttr(4), 0x47);  // README: README.   is not README.TXT
  EXPECT_EQ(ListAttr(5), 0x4F);  // the bar on README.TXT
  RunLoop("Down Down Down");
  EXPECT_EQ(ListAttr(5), 0x74);
  EXPECT_EQ(console::GetCell(23, 5).Attr, 0x74);  // the whole row, to the window's edge
  EXPECT_EQ(ListAttr(1), 0x47);                   // "."
}

TEST_F(MainScreenTest, MarkingAFileWithoutExtensionMarksItEverywhere) {
  drive_.Write("ONE/README", "1");
  drive_.Write("TWO/README", "2");
  ShowFolder("D:\\ONE");
  RunLoop("Down Down Enter");
  EXPECT_EQ(MarkedFiles[0].FileName, "README.   ");
  ShowFolder("D:\\TWO");
  RunLoop("Down");
  EXPECT_EQ(ListAttr(3), 0x74);
}

TEST_F(MainScreenTest, PanelOfAFolder) {
  MakeFiles("LIST", 600, 100);
  std::string record(244 * 1234, 'r');
  start_.Write("RU_Zedov", record);
  ShowFolder("D:\\LIST");
  EXPECT_EQ(PanelRow(1), " 1234 fichiers dans la Bible    ");
  EXPECT_EQ(PanelRow(2), " Chemin D:\\LIST                 ");
  EXPECT_EQ(PanelRow(3), " 512 fichiers : 49 Ko           ");  // ., .. and 510 files of 100 bytes
  EXPECT_EQ(PanelRow(4).rfind(" Octets libres : ", 0), 0u) << PanelRow(4);
  EXPECT_EQ(PanelRow(5), " Transfert : COM1 9600 Xmodem   ");
  EXPECT_EQ(console::GetCell(27, 2).Attr, 0x17);
  EXPECT_EQ(CurrentSlot, kInfoSlot);
}

TEST_F(MainScreenTest, PanelOfAnEmptyRootWithoutCatalogue) {
  AppSettings.Port = "COM2~";
  AppSettings.Speed = "1920~";
  AppSettings.Protocol = "Y~mod";
  ShowFolder("D:\\");
  EXPECT_EQ(AppSettings.CurrentFolder, "D:");
  EXPECT_EQ(PanelRow(1), base::ToUtf8(base::Cp(" Pas de BIBLE HP")) + std::string(16, ' '));
  EXPECT_EQ(PanelRow(2), " Chemin D:" + std::string(22, ' '));
  EXPECT_EQ(PanelRow(3), " 0 fichiers : 0 Ko" + std::string(14, ' '));
  EXPECT_EQ(PanelRow(5), " Transfert : COM2 1920 Ymodem   ");
  RunLoop("Enter End");
  EXPECT_EQ(MarkedCount, 0);
  EXPECT_EQ(ListRow(1), ShownLine("Aucun fichier"));
  EXPECT_EQ(ListAttr(1), 0x4F);
}

// A path too long for one row runs on into the next, and the catalogue line
// scrolls off the top of the panel.
TEST_F(MainScreenTest, LongPathScrollsThePanel) {
  drive_.Mkdir("VERYLONG/FOLDERNM/SUBFOLDR");
  ShowFolder("D:\\VERYLONG\\FOLDERNM\\SUBFOLDR");
  EXPECT_EQ(PanelRow(1), " Chemin D:\\VERYLONG\\FOLDERNM\\SUB");
  EXPECT_EQ(PanelRow(2), "FOLDR" + std::string(27, ' '));
  EXPECT_EQ(PanelRow(3), " 2 fichiers : 0 Ko" + std::string(14, ' '));
  EXPECT_EQ(PanelRow(4).rfind(" Octets libres : ", 0), 0u);
  EXPECT_EQ(PanelRow(5), " Transfert : COM1 9600 Xmodem   ");
}

// The free space is that of the folder's drive: none for a drive that does
// not exist; a lower-case letter or a folder without one (a hand-written
// SET PATH) still finds its drive.
TEST_F(MainScreenTest, FreeSpaceOfTheFolderDrive) {
  drive_.Write("ROOT.TXT", "r");
  ASSERT_EQ(dos::ChangeFolder("D:\\"), dos::Ok);
  const std::string zero = " Octets libres : 0 Ko" + std::string(11, ' ');
  struct {
    const char* Folder;
    bool Zero;
  } cases[] = {{"Q:\\NOWHERE", true}, {"d:\\", false}, {"\\", false}};
  for (const auto& c : cases) {
    AppSettings.CurrentFolder = c.Folder;
    DrawStatusPanel();
    EXPECT_EQ(PanelRow(4) == zero, c.Zero) << c.Folder << ": " << PanelRow(4);
  }
  EXPECT_EQ(EntryCount, 1);  // the root of D:, listed through "\\" alone
}

}  // namespace
