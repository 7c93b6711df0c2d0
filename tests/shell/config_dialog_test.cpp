// The configuration dialog: value cycles, the form, saving and discarding.
#include <gtest/gtest.h>

#include "serial/names.h"

#include "main_screen_fixture.h"
#include "base/cp437.h"
#include "shell/config_dialog.h"

namespace {

// Tests the configuration dialog on two levels: a table gives CycleConfigValue one key at a time,
// and a fixture plays whole key sequences through ConfigDialog over the main screen. The headless
// console records the screen at each wait for a key, so Waits[0] is the form as first drawn and
// later entries show it after the keys before them. When the dialog has closed, the tests look at
// AppSettings, at HP48.INI and at the screen underneath, which must come back.
struct CycleCase {
  char Key;
  ConfigValues Before;
  ConfigValues After;
};

// The tilde in a value follows its hot character and is neither shown nor saved: COM1~ appears as
// COM1 with the 1 highlighted, and goes to the file as COM1.
ConfigValues V(const char* port, const char* speed, const char* protocol, uint8_t use1k, uint8_t lines) {
  return ConfigValues{port, speed, protocol, use1k, lines};
}

// Rows whose two sides are equal matter as much as the others, as they fix which keys do nothing.
// A speed of 1920 or a count of 30 lines is outside its cycle and stays, but COM3 falls back to
// COM1. The port key is 1 even while COM2 is shown. K goes to Kermit from any other protocol and
// from Kermit to Xmodem, while X and Y do not leave Kermit.
const CycleCase kCycles[] = {
    {'1', V("COM1~", "9600~", "X~mod", 0, 25), V("COM2~", "9600~", "X~mod", 0, 25)},
    {'1', V("COM2~", "9600~", "X~mod", 0, 25), V("COM1~", "9600~", "X~mod", 0, 25)},
    {'1', V("COM3~", "9600~", "X~mod", 0, 25), V("COM1~", "9600~", "X~mod", 0, 25)},
    {'0', V("COM1~", "9600~", "X~mod", 0, 25), V("COM1~", "4800~", "X~mod", 0, 25)},
    {'0', V("COM1~", "4800~", "X~mod", 0, 25), V("COM1~", "2400~", "X~mod", 0, 25)},
    {'0', V("COM1~", "2400~", "X~mod", 0, 25), V("COM1~", "1200~", "X~mod", 0, 25)},
    {'0', V("COM1~", "1200~", "X~mod", 0, 25), V("COM1~", "9600~", "X~mod", 0, 25)},
    {'0', V("COM1~", "1920~", "X~mod", 0, 25), V("COM1~", "1920~", "X~mod", 0, 25)},
    {'X', V("COM1~", "9600~", "X~mod", 0, 25), V("COM1~", "9600~", "Y~mod", 0, 25)},
    {'X', V("COM1~", "9600~", "Y~mod", 0, 25), V("COM1~", "9600~", "Y~mod", 0, 25)},
    {'Y', V("COM1~", "9600~", "Y~mod", 0, 25), V("COM1~", "9600~", "X~mod", 0, 25)},
    {'Y', V("COM1~", "9600~", "X~mod", 0, 25), V("COM1~", "9600~", "X~mod", 0, 25)},
    {'O', V("COM1~", "9600~", "X~mod", 0, 25), V("COM1~", "9600~", "X~mod", 1, 25)},
    {'O', V("COM1~", "9600~", "X~mod", 1, 25), V("COM1~", "9600~", "X~mod", 0, 25)},
    {'L', V("COM1~", "9600~", "X~mod", 0, 25), V("COM1~", "9600~", "X~mod", 0, 43)},
    {'L', V("COM1~", "9600~", "X~mod", 0, 43), V("COM1~", "9600~", "X~mod", 0, 50)},
    {'L', V("COM1~", "9600~", "X~mod", 0, 50), V("COM1~", "9600~", "X~mod", 0, 25)},
    {'L', V("COM1~", "9600~", "X~mod", 0, 30), V("COM1~", "9600~", "X~mod", 0, 30)},
    {'2', V("COM2~", "9600~", "X~mod", 0, 25), V("COM2~", "9600~", "X~mod", 0, 25)},
    {'Z', V("COM1~", "9600~", "X~mod", 0, 25), V("COM1~", "9600~", "X~mod", 0, 25)},
    {'K', V("COM1~", "9600~", "X~mod", 0, 25), V("COM1~", "9600~", "K~erm", 0, 25)},
    {'K', V("COM1~", "9600~", "Y~mod", 0, 25), V("COM1~", "9600~", "K~erm", 0, 25)},
    {'K', V("COM1~", "9600~", "z~mod", 0, 25), V("COM1~", "9600~", "K~erm", 0, 25)},
    {'K', V("COM1~", "9600~", "K~erm", 0, 25), V("COM1~", "9600~", "X~mod", 0, 25)},
    {'X', V("COM1~", "9600~", "K~erm", 0, 25), V("COM1~", "9600~", "K~erm", 0, 25)},
    {'Y', V("COM1~", "9600~", "K~erm", 0, 25), V("COM1~", "9600~", "K~erm", 0, 25)},
};

TEST(ConfigCycles, EveryHotKey) {
  for (const CycleCase& c : kCycles) {
    ConfigValues v = c.Before;
    CycleConfigValue(v, static_cast<uint8_t>(c.Key));
    SCOPED_TRACE(std::string("key ") + c.Key + " on " + c.Before.Port + " " + c.Before.Speed + " " + c.Before.Protocol +
                 " " + std::to_string(c.Before.Use1KBlocks) + " " + std::to_string(c.Before.Lines));
    EXPECT_EQ(v.Port, c.After.Port);
    EXPECT_EQ(v.Speed, c.After.Speed);
    EXPECT_EQ(v.Protocol, c.After.Protocol);
    EXPECT_EQ(v.Use1KBlocks, c.After.Use1KBlocks);
    EXPECT_EQ(v.Lines, c.After.Lines);
  }
}

class ConfigDialogTest : public MainScreenTest {
 protected:
  void SetUp() override { Open(25); }
  // Kept apart from SetUp so that a test can start again with another number of lines; the
  // settings a test wants to change must be set after this call.
  void Open(int lines) {
    Start(lines);
    ShowFolder("D:\\");
    SelectWindow(kListSlot, 1);
    // This folder differs from the one on screen, D:\, so the SET PATH line shows that the
    // configured folder is the one saved.
    AppSettings.ConfiguredFolder = "D:\\HP";
  }
  // The keys are queued first because ConfigDialog does not return until one of them closes it. A
  // key left in the script means it closed too early, and the list window must be the current one
  // again.
  void Run(const std::string& keys) {
    con().Keys(keys);
    ConfigDialog();
    EXPECT_EQ(con().KeysLeft(), 0u);
    EXPECT_EQ(CurrentSlot, kListSlot);
  }
  std::string Ini() const { return start_.Read("HP48.INI"); }
};

// The form on 25 lines: the dialog covers columns 30 to 50 of rows 5 to 19.
TEST_F(ConfigDialogTest, TheForm) {
  Run("Esc");
  ASSERT_EQ(con().Waits.size(), 1u);
  const ScreenText& t = con().Waits[0];
  const CellGrid& g = con().WaitCells[0];
  EXPECT_EQ(g.At(30, 5).Ch, 218);
  EXPECT_EQ(g.At(50, 19).Ch, 217);
  EXPECT_EQ(t.At(33, 5, 15), " Configuration ");
  EXPECT_EQ(g.At(33, 5).Attr, 0xCF);
  EXPECT_EQ(g.At(30, 6).Attr, 0x17);
  const char* labels[] = {" PORT   ", " SPEED  ", " PROTOC ", " SIZE   ", " ECRAN  "};
  const char* buttons[] = {" COM1 ", " 9600 ", " Xmod ", "  128o", " 25 l "};
  for (int i = 0; i < 5; ++i) {
    int y = 7 + 2 * i;
    EXPECT_EQ(t.At(32, y, 8), labels[i]);
    EXPECT_EQ(g.At(32, y).Attr, 0x2E);
    EXPECT_EQ(t.At(42, y, 6), buttons[i]);
    EXPECT_EQ(g.At(48, y).Ch, 220);  // the shadows line up
    EXPECT_EQ(g.At(48, y).Attr, 0x13);
    EXPECT_EQ(g.At(43, y + 1).Ch, 223);
  }
  EXPECT_EQ(g.At(42, 7).Attr, 0x4E);
  EXPECT_EQ(g.At(46, 7).Attr, 0x4F);   // the port digit
  EXPECT_EQ(g.At(46, 9).Attr, 0x4F);   // the last digit of the speed
  EXPECT_EQ(g.At(43, 11).Attr, 0x4F);  // the protocol letter
  EXPECT_EQ(g.At(47, 13).Attr, 0x4F);  // o
  EXPECT_EQ(g.At(46, 15).Attr, 0x4F);  // l
  EXPECT_EQ(t.At(32, 17, 8), base::ToUtf8(base::Cp("◄┘ SAUVE")));
  EXPECT_EQ(t.At(43, 17, 5), "<ESC>");
}

TEST_F(ConfigDialogTest, EscDiscardsAndRewritesTheTransferRow) {
  CellGrid before = CurrentCells();
  // The two marks show how far the row is rewritten: the # must vanish, and the @ in the last
  // column must survive.
  console::PutCell(28, 6, console::Cell{'#', 0x17});  // panel row 5, column 2
  console::PutCell(58, 6, console::Cell{'@', 0x17});  // panel row 5, last column
  // All five values are changed before Esc, so each has something to discard. The letters are in
  // lower case, which works like upper case.
  Run("1 0 x o l Esc");
  EXPECT_EQ(AppSettings.Port, "COM1~");
  EXPECT_EQ(AppSettings.Speed, "9600~");
  EXPECT_EQ(AppSettings.Protocol, "X~mod");
  EXPECT_EQ(AppSettings.Use1KBlocks, 0);
  EXPECT_EQ(PanelRow(5), " Transfert : COM1 9600 Xmodem  @");
  EXPECT_FALSE(start_.Exists("HP48.INI"));
  EXPECT_TRUE(console::CursorVisible());
  CellGrid after = CurrentCells();
  // Only the @ is put back by hand, since rewriting the row does not reach it; every other cell
  // must match without help.
  after.Cells[6 * 80 + 58] = before.Cells[6 * 80 + 58];
  EXPECT_EQ(after, before);
}

TEST_F(ConfigDialogTest, EnterSavesEverything) {
  Run("1 0 0 x O L Enter");
  EXPECT_EQ(AppSettings.Port, "COM2~");
  EXPECT_EQ(AppSettings.Speed, "2400~");
  EXPECT_EQ(AppSettings.Protocol, "Y~mod");
  EXPECT_EQ(AppSettings.Use1KBlocks, 1);
  EXPECT_EQ(AppSettings.ScreenLines, 25);  // a new line count waits for the next start
  // Two presses of 0 lead from 9600 over 4800 to 2400, O turns 128 into 1024, and L turns 25 into
  // 43.
  EXPECT_EQ(Ini(),
            "SET PATH D:\\HP\r\nSET PORT COM2\r\nSET BAUD 2400\r\nSET MODE Ymodem\r\n"
            "SET SIZE 1024\r\nSET LINE 43\r\n");
  EXPECT_EQ(PanelRow(5), " Transfert : COM2 2400 Ymodem   ");
  // The dialog showed each change as it was made.
  ASSERT_EQ(con().Waits.size(), 7u);
  EXPECT_EQ(con().Waits[1].At(42, 7, 6), " COM2 ");
  EXPECT_EQ(con().Waits[3].At(42, 9, 6), " 2400 ");
  EXPECT_EQ(con().Waits[6].At(42, 15, 6), " 43 l ");
}

// K chooses Kermit: its button, the saved mode line and the panel's word.
TEST_F(ConfigDialogTest, KermitIsChosenWithK) {
  Run("k Enter");
  EXPECT_EQ(AppSettings.Protocol, "K~erm");
  ASSERT_EQ(con().Waits.size(), 2u);
  // The button has room for four letters between its blanks, so it shows Kerm, while the file and
  // the panel spell out Kermit.
  EXPECT_EQ(con().Waits[1].At(42, 11, 6), " Kerm ");
  EXPECT_EQ(con().WaitCells[1].At(43, 11).Attr, 0x4F);  // K, the hot letter
  EXPECT_EQ(con().WaitCells[1].At(44, 11).Attr, 0x4E);
  EXPECT_EQ(con().WaitCells[1].At(48, 11).Ch, 220);  // its shadow lines up with the others
  EXPECT_EQ(Ini(),
            "SET PATH D:\\HP\r\nSET PORT COM1\r\nSET BAUD 9600\r\nSET MODE Kermit\r\n"
            "SET SIZE 128\r\nSET LINE 25\r\n");
  EXPECT_EQ(PanelRow(5), " Transfert : COM1 9600 Kermit   ");
}

// The cycle has four speeds: 9600, 4800, 2400, 1200 and then 9600 again.
TEST_F(ConfigDialogTest, FourSpeedPressesComeBack) {
  Run("0 0 0 0 Enter");
  EXPECT_EQ(AppSettings.Speed, "9600~");
  EXPECT_EQ(Ini(),
            "SET PATH D:\\HP\r\nSET PORT COM1\r\nSET BAUD 9600\r\nSET MODE Xmodem\r\n"
            "SET SIZE 128\r\nSET LINE 25\r\n");
}

// End arrives as 0 and 4Fh, the letter O.
TEST_F(ConfigDialogTest, EndSwapsTheBlockSize) {
  Run("End Enter");
  EXPECT_EQ(AppSettings.Use1KBlocks, 1);
  EXPECT_NE(Ini().find("SET SIZE 1024\r\n"), std::string::npos);
}

// A device path from SET PORT is written back as it was, unless the port
// was changed here (two presses of 1 give COM1 back: unchanged).
TEST_F(ConfigDialogTest, SetPortsDevicePathStaysUnlessThePortChanges) {
  const struct {
    const char* Keys;
    const char* PortLine;
    const char* Device;  // COM1's device afterwards
  } cases[] = {
      {"Enter", "SET PORT /dev/ttyUSB0\r\n", "/dev/ttyUSB0"},
      {"1 1 Enter", "SET PORT /dev/ttyUSB0\r\n", "/dev/ttyUSB0"},
      {"1 Enter", "SET PORT COM2\r\n", "/dev/ttyS0"},
  };
  for (const auto& c : cases) {
    SetUp();
    AppSettings.PortPath = "/dev/ttyUSB0";
    NamePortDevice(1, AppSettings.PortPath, DeviceSource::Settings);
    Run(c.Keys);
    EXPECT_NE(Ini().find(c.PortLine), std::string::npos) << c.Keys << ": " << Ini();
    EXPECT_EQ(PortNamingOf(1, "/nonexistent").Device, c.Device) << c.Keys;
    TearDown();
  }
  ForgetPortNames();
}

TEST_F(ConfigDialogTest, HandEditedValues) {
  Open(30);
  AppSettings.Port = "COM3~";
  AppSettings.Speed = "1920~";
  Run("1 0 L Enter");
  EXPECT_EQ(AppSettings.Port, "COM1~");
  EXPECT_EQ(AppSettings.Speed, "1920~");
  // With 30 lines there is no SET LINE at the end: the count is not one of 25, 43 and 50, and L
  // leaves it alone.
  EXPECT_EQ(Ini(), "SET PATH D:\\HP\r\nSET PORT COM1\r\nSET BAUD 1920\r\nSET MODE Xmodem\r\nSET SIZE 128\r\n");
  EXPECT_EQ(con().Waits[0].At(42, 10, 6), " COM3 ");  // 30 lines: the dialog starts at row 8
  // Three keys have been handled by now, and the field stands three rows lower than on 25 lines,
  // at 18 instead of 15.
  EXPECT_EQ(con().Waits[3].At(42, 18, 6), " 30 l ");
}

// HP48.INI cannot be created: the error panel over the dialog, then the
// dialog closes at once and the main screen is back as it was, the
// transfer row included; the new values stay in use.
TEST_F(ConfigDialogTest, CreateFailureShowsCode11) {
  AppSettings.StartFolder = "E:\\MISSING";
  CellGrid before = CurrentCells();
  // Enter tries to save and brings up the error panel, and X is the key that closes it.
  Run("1 Enter X");
  ASSERT_EQ(con().Waits.size(), 3u);
  const ScreenText& t = con().Waits[2];
  EXPECT_EQ(t.At(29, 12, 22), " Plus de  PLACE DISQUE");
  EXPECT_EQ(t.At(32, 7, 8), " PORT   ");  // the dialog is still under the panel
  EXPECT_EQ(t.At(42, 7, 6), " COM2 ");
  EXPECT_EQ(CurrentCells(), before);
  EXPECT_EQ(AppSettings.Port, "COM2~");
  EXPECT_TRUE(console::CursorVisible());
  // Run found the script empty, yet X is still here: closing the panel only noticed the key and
  // did not read it.
  EXPECT_TRUE(console::KeyPressed());  // the key that closed the panel is left
  EXPECT_EQ(console::ReadKey(), 'X');
}

TEST_F(ConfigDialogTest, On50LinesTheDialogIsCentred) {
  Open(50);
  Run("Esc");
  const CellGrid& g = con().WaitCells[0];
  // The box is 15 rows high, from 18 to 32, which leaves 17 rows above it and 18 below.
  EXPECT_EQ(g.At(30, 18).Ch, 218);
  EXPECT_EQ(g.At(50, 32).Ch, 217);
}

}  // namespace
