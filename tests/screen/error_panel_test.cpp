/*
 * Checks the texts and fatal flags of the error codes, and the panel that ShowError draws over the
 * screen until a key comes. The table test calls ErrorText and ErrorIsFatal directly; the panel
 * tests script keys on the headless console and compare cells, window and cursor. A script without
 * keys stops inside the wait, so the drawn panel can be examined. With a key the panel closes, and
 * ShowError then returns or throws ProgramExit, depending on the code.
 */
#include "screen/error_panel.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "base/exit.h"
#include "screen_fixture.h"

namespace {

using ErrorPanelTest = ScreenTest;

TEST(ErrorTexts, EveryCodeHasItsTwentyTwoCharacterText) {
  const struct {
    ErrorCode Code;
    const char* Text;
    bool Fatal;
  } cases[] = {
      {ErrorCode::WriteProtected, " Protection ECRITURE !", false},
      {ErrorCode::NoSettingsFile, " HP48.INI inexistant !", true},
      {ErrorCode::SettingsLine2, " dans HP48.INI ligne 2", true},
      {ErrorCode::SettingsLine3, " dans HP48.INI ligne 3", true},
      {ErrorCode::SettingsLine4, " dans HP48.INI ligne 4", true},
      {ErrorCode::SettingsLine5, " dans HP48.INI ligne 5", true},
      {ErrorCode::SettingsLine6, " dans HP48.INI ligne 6", true},
      {ErrorCode::SettingsLine7, " dans HP48.INI ligne 7", true},
      {ErrorCode::BadStartFolder, " Répertoire incorrecte", true},
      {ErrorCode::PortNotOpen, " PORT COM non ouvrable", false},
      {ErrorCode::NoSuchFolder, " Répertoire inexistant", false},
      {ErrorCode::DiskFull, " Plus de  PLACE DISQUE", false},
      {ErrorCode::NoAccess, " ACCES impossible ?   ", false},
      {ErrorCode::TimeOut, " TIME OUT !           ", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorText(c.Code), base::Cp(c.Text)) << int(c.Code);
    // Counted after the conversion to CP437, where é is one byte. In UTF-8 it takes two, so the
    // unconverted literal with "Répertoire" would measure 23.
    EXPECT_EQ(ErrorText(c.Code).size(), 22u) << int(c.Code);
    EXPECT_EQ(ErrorIsFatal(c.Code), c.Fatal) << int(c.Code);
  }
  EXPECT_EQ(static_cast<uint8_t>(ErrorText(ErrorCode::BadStartFolder)[2]), 130);  // é
  EXPECT_FALSE(ErrorIsFatal(static_cast<ErrorCode>(14)));
}

// With no key to give, the wait ends the test with the panel still drawn.
void ShowWithoutKey(ErrorCode code) { EXPECT_THROW(ShowError(code), console::headless::ScriptExhausted); }

TEST_F(ErrorPanelTest, PanelLiesInTheMiddleOfA25LineScreen) {
  ShowWithoutKey(ErrorCode::NoSuchFolder);
  EXPECT_EQ(hc().TextAt(28, 11, 25), "┌─────── ERREUR ────────┐");
  EXPECT_EQ(hc().TextAt(28, 12, 25), "│ Répertoire inexistant │");
  EXPECT_EQ(hc().TextAt(28, 13, 25), "└───────────────────────┘");
  EXPECT_EQ(hc().AttrAt(28, 11), 0x47);
  EXPECT_EQ(hc().AttrAt(37, 11), 0xCF);  // the title
  EXPECT_EQ(hc().AttrAt(29, 12), 0x07);
  // The interior runs from column 29 to 51, 23 cells, and a text fills 22 of them, so this cell is
  // blank whatever the code.
  EXPECT_EQ(hc().AttrAt(51, 12), 0x07);  // the cleared last interior cell
  EXPECT_FALSE(console::CursorVisible());
}

// The text row is half the line count rounded down: 12 of 25, 25 of 50. The columns stay the same,
// and rows 23 and 27 show that nothing is drawn above or below the frame.
TEST_F(ErrorPanelTest, PanelLiesInTheMiddleOfA50LineScreen) {
  Install(50);
  ShowWithoutKey(ErrorCode::TimeOut);
  EXPECT_EQ(hc().CharAt(28, 24), 218);
  EXPECT_EQ(hc().TextAt(29, 25, 23), " TIME OUT !            ");
  EXPECT_EQ(hc().CharAt(52, 26), 217);
  EXPECT_EQ(hc().CharAt(28, 23), ' ');
  EXPECT_EQ(hc().CharAt(28, 27), ' ');
}

TEST_F(ErrorPanelTest, ReturningCodeGivesTheScreenBackAndLeavesTheKey) {
  FillPattern();
  console::SetWindow(10, 5, 60, 20);
  console::GotoXY(3, 4);
  console::SetAttr(0x1E);
  HideCursor();
  ScreenSnapshot before = TakeSnapshot();
  // PushKey puts the key straight into the buffer, while the scripted Esc arrives only once the
  // panel waits. The flush therefore drops the 'a' and not the Esc, which is the key read below.
  console::PushKey(console::key::Word(0x1E, 'a'));  // typed before the panel: flushed
  hc().Keys("Esc");

  ShowError(ErrorCode::DiskFull);

  ScreenSnapshot after = TakeSnapshot();
  EXPECT_TRUE(Differences(before, after).empty());
  EXPECT_EQ(after.Text.Left, before.Text.Left);
  EXPECT_EQ(after.Text.Bottom, before.Text.Bottom);
  EXPECT_EQ(after.Text.CursorCol, before.Text.CursorCol);
  EXPECT_EQ(after.Text.CursorRow, before.Text.CursorRow);
  EXPECT_EQ(console::Attr(), 0x07);  // the panel's, not the caller's
  // The cursor was hidden before the call, so its visibility is not restored: it is on after the
  // panel in either case.
  EXPECT_TRUE(console::CursorVisible());
  ASSERT_TRUE(console::KeyPressed());
  EXPECT_EQ(console::ReadKey(), 27);
  EXPECT_FALSE(console::KeyPressed());
}

TEST_F(ErrorPanelTest, FatalCodeEndsTheProgramWithExitCodeOne) {
  for (uint8_t code = 1; code <= 8; ++code) {
    Install(25);
    hc().Keys("Enter");
    try {
      ShowError(static_cast<ErrorCode>(code));
      ADD_FAILURE() << "code " << int(code) << " returned";
    } catch (const base::ProgramExit& e) {
      EXPECT_EQ(e.Code, 1);
    }
    EXPECT_TRUE(console::KeyPressed()) << "the key stays for the command line";
    EXPECT_TRUE(console::CursorVisible());
    EXPECT_EQ(hc().CharAt(28, 11), ' ') << "the panel's area is put back";
  }
}

TEST_F(ErrorPanelTest, OverTheDialogItsWindowIsCurrentAfterwards) {
  console::SetAttr(0x17);
  // The dialog covers columns 30 to 50 and the panel 28 to 52, so the panel overlaps it and sticks
  // out by two columns on both sides; window and background must both be put back.
  OpenWindow(kDialogSlot, 30, 5, 50, 19, " Configuration ", 4, 0xCF, 0x17);
  console::ClrScr();
  console::GotoXY(2, 6);
  console::Write("COM1");
  ScreenSnapshot before = TakeSnapshot();
  hc().Keys("Enter");
  ShowError(ErrorCode::DiskFull);
  EXPECT_TRUE(Differences(before, TakeSnapshot()).empty());
  EXPECT_EQ(CurrentSlot, kDialogSlot);
  EXPECT_EQ(console::Text().Left, 30);
  EXPECT_EQ(console::Text().Top, 5);
  // Window coordinates: "COM1" written from column 2 leaves the cursor at 2 + 4 = 6.
  EXPECT_EQ(console::WhereX(), 6);
  EXPECT_EQ(console::WhereY(), 6);
  // The dialog can still be closed as usual.
  CloseWindow(kDialogSlot);
  EXPECT_EQ(hc().CharAt(30, 5), ' ');
}

TEST_F(ErrorPanelTest, WaitKeyEmptiesTheBufferThenLeavesTheNextKey) {
  console::PushKey(console::key::Word(0x1E, 'a'));
  console::PushKey(console::key::Word(0x30, 'b'));
  hc().Keys("c");
  WaitKey();
  ASSERT_TRUE(console::KeyPressed());
  EXPECT_EQ(console::ReadKey(), 'c');
  console::PushKey(console::key::Word(0x1E, 'a'));
  FlushKeyboard();
  EXPECT_FALSE(console::KeyPressed());
}

}  // namespace
