// The screen handling around the commands that the main loop hands keys to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "main_screen_fixture.h"
#include "serial/serial.h"
#include "shell/main_loop.h"
#include "support/pty_peer.h"

namespace {

class CommandKeysTest : public MainScreenTest {
 protected:
  void SetUp() override {
    MainScreenTest::SetUp();
    MakeFiles("", 5);
    ShowFolder("D:\\");
  }
  void TearDown() override {
    unsetenv("VORLANE_COM1");
    InitSerialPorts();
    MainScreenTest::TearDown();
  }
  void UsePort(const std::string& device) {
    SetComDevice(1, device);
    InitSerialPorts();
  }
  // The credits start at column 5 of the work area's row 2, in 2Bh.
  static bool CreditsShown() { return console::GetCell(31, 11).Attr == 0x2B; }
  static std::string WorkRow(int r) { return CurrentScreenText().At(28, 10 + r, 51); }
};

TEST_F(CommandKeysTest, StatisticsWaitsAndTheKeyActsNext) {
  RunLoop("Down Alt-S Down");
  EXPECT_EQ(CurrentEntry, 3);
  EXPECT_TRUE(CreditsShown());
  EXPECT_EQ(CurrentSlot, kListSlot);
}

TEST_F(CommandKeysTest, EscRightAfterStatisticsEndsTheLoop) {
  con().Keys("Alt-S Esc");
  MainLoop();
  EXPECT_TRUE(QuitRequested);
  EXPECT_EQ(con().KeysLeft(), 0u);
}

// The catalogue line is written again over the panel's first row without
// clearing the rest of it; the key that ends the wait is the next command.
TEST_F(CommandKeysTest, CatalogueEditorRewritesTheCatalogueLine) {
  start_.Write("RU_Zedov", std::string(244 * 3, 'r'));
  console::PutCell(58, 2, console::Cell{'#', 0x17});
  RunLoop("Alt-R Esc Down");
  EXPECT_EQ(PanelRow(1), "    3 fichiers dans la Bible   #");
  EXPECT_EQ(CurrentEntry, 2);
  EXPECT_TRUE(CreditsShown());
  EXPECT_EQ(CurrentSlot, kListSlot);
}

// The folder is read again and the panel redrawn; the list keeps its rows
// until the next rebuild.
TEST_F(CommandKeysTest, CatalogueUpdateRereadsTheFolder) {
  drive_.Write("Z.TXT", "z");
  RunLoop("Down Alt-M N");
  EXPECT_EQ(EntryCount, 6);
  EXPECT_EQ(PanelRow(3).substr(0, 14), " 6 fichiers : ");
  EXPECT_EQ(CurrentEntry, 2);
  EXPECT_EQ(ListRow(6), ShownLine(""));
  EXPECT_TRUE(CreditsShown());
  EXPECT_EQ(CurrentSlot, kListSlot);
}

// A port that does not open: code 9, the work area keeps the command's
// lines, no rebuild, and the key that closed the panel acts next.
TEST_F(CommandKeysTest, AbandonedTransfersLeaveTheListAsItWas) {
  UsePort(start_.Path() + "/no-such-tty");
  RunLoop("Down Down PgDn Down");
  EXPECT_EQ(CurrentEntry, 4);
  EXPECT_FALSE(CreditsShown());
  EXPECT_EQ(CurrentSlot, kListSlot);
  RunLoop("Down PgUp");  // nothing marked: nothing happens
  EXPECT_EQ(CurrentEntry, 2);
  RunLoop("Enter Ctrl-Y Down");
  EXPECT_EQ(CurrentEntry, 3);
  EXPECT_EQ(MarkedCount, 1);
  EXPECT_EQ(ListAttr(1), 0x74);
}

// A receive that runs to its end (XMODEM, no file name given) brings the
// credits back and rebuilds the list.
TEST_F(CommandKeysTest, AFinishedTransferRebuildsTheList) {
  PtyPeer peer;
  UsePort(peer.SlavePath());
  KeyWatchdog watchdog(10000);
  RunLoop("Down Down PgDn Enter");
  watchdog.Disarm();
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(CurrentEntry, 1);
  EXPECT_TRUE(CreditsShown());
  EXPECT_EQ(ListAttr(1), 0x4F);
  EXPECT_EQ(ListAttr(3), 0x47);
}

// A receive that kept a file in the current folder: the folder is read
// again, so the file shows at once; the mark stays, and the bar stays on
// the entry it was on, now one row lower.
TEST_F(CommandKeysTest, AReceivedFileShowsInTheList) {
  PtyPeer peer;
  UsePort(peer.SlavePath());
  std::string data(128, 'x');
  uint8_t sum = 0;
  for (char c : data) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
  std::thread sender([&] {
    // XMODEM: the receiver's NAK, one block, then the end of the file.
    if (peer.Read(1, 8000) != "\x15") return;
    peer.Send(std::string("\x01\x01\xFE", 3) + data + std::string(1, static_cast<char>(sum)));
    if (peer.Read(1, 8000) != "\x06") return;
    peer.Send("\x04");
    peer.Read(1, 8000);
  });
  KeyWatchdog watchdog(10000);
  // Entry 3 (B002.TXT) marked, the bar on entry 4 (B003.TXT).
  con().Keys("Down Down Enter PgDn");
  con().Type("AB.TXT");
  con().Keys("Enter Space Space Esc");  // the start of the sender, then the outcome's key
  EXPECT_NO_THROW(MainLoop());
  watchdog.Disarm();
  sender.join();
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(drive_.Read("AB.TXT"), data);
  EXPECT_EQ(EntryCount, 6);
  EXPECT_EQ(ListRow(3), ShownLine("AB      .TXT     128"));
  EXPECT_EQ(CurrentEntry, 5);
  EXPECT_EQ(FolderEntries[CurrentEntry - 1].Name, "B003.TXT");
  EXPECT_EQ(ListAttr(5), 0x4F);
  EXPECT_EQ(MarkedCount, 1);
  EXPECT_EQ(ListAttr(4), 0x74);  // B002.TXT, still marked
  EXPECT_EQ(PanelRow(3).substr(0, 14), " 6 fichiers : ");
}

TEST_F(CommandKeysTest, HelpAndConfigurationGiveTheListBack) {
  RunLoop("");
  CellGrid before = CurrentCells();
  RunLoop("F1 F1 F1 F1 F1 Alt-C Esc Ctrl-A Down F1 F1 F1 F1 Ctrl-C Esc Down");
  EXPECT_EQ(CurrentEntry, 2);
  EXPECT_EQ(CurrentSlot, kListSlot);
  EXPECT_TRUE(console::CursorVisible());
  // Only the two list rows the bar moved over differ.
  CellGrid after = CurrentCells();
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) {
      if ((row == 1 || row == 2) && col >= 1 && col <= 23) continue;
      size_t i = static_cast<size_t>(row * 80 + col);
      ASSERT_EQ(after.Cells[i], before.Cells[i]) << "column " << col + 1 << " row " << row + 1;
    }
}

}  // namespace
