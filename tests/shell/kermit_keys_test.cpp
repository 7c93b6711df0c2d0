// The keys of Kermit mode on the main screen (Alt D, Alt F) and the pages
// in which the server's directory is shown.
#include <gtest/gtest.h>

#include <cstdlib>

#include "main_screen_fixture.h"
#include "serial/serial.h"
#include "shell/main_loop.h"
#include "support/pty_peer.h"
#include "transfer/kermit/commands.h"

namespace {

class KermitKeysTest : public MainScreenTest {
 protected:
  void SetUp() override {
    MainScreenTest::SetUp();
    MakeFiles("", 5);
    ShowFolder("D:\\");
    // A port that never opens: a command that tries a transfer shows code 9.
    SetComDevice(1, start_.Path() + "/no-such-tty");
    InitSerialPorts();
  }
  void TearDown() override {
    unsetenv("VORLANE_COM1");
    InitSerialPorts();
    MainScreenTest::TearDown();
  }
  bool PortErrorShown() const {
    for (const ScreenText& t : const_cast<KermitKeysTest*>(this)->con().Waits)
      for (const std::string& row : t.Rows)
        if (row.find("PORT COM non ouvrable") != std::string::npos) return true;
    return false;
  }
};

// In the modem protocols Alt D, Alt F, Alt K and Alt E (and their control keys) do
// nothing at all; in Kermit mode each starts a transfer command (here it
// stops at code 9, and the key that closed the panel acts next).
TEST_F(KermitKeysTest, ServerKeysActOnlyInKermitMode) {
  for (const char* protocol : {"X~mod", "Y~mod", "z~mod"}) {
    AppSettings.Protocol = protocol;
    RunLoop("");
    CellGrid before = CurrentCells();
    con().Waits.clear();
    RunLoop("Alt-D Alt-F Alt-K Alt-E Ctrl-P Ctrl-Q Ctrl-K Ctrl-L");
    EXPECT_FALSE(PortErrorShown()) << protocol;
    EXPECT_EQ(CurrentCells(), before) << protocol;
  }
  AppSettings.Protocol = "K~erm";
  for (const char* key : {"Alt-D", "Alt-F", "Alt-K", "Alt-E"}) {
    con().Waits.clear();
    RunLoop(std::string(key) + " Down");
    EXPECT_TRUE(PortErrorShown()) << key;
    EXPECT_EQ(CurrentEntry, 2) << key;
    EXPECT_EQ(CurrentSlot, kListSlot) << key;
  }
}

// The work area of a 25-line screen: 51 columns, 13 rows, so 12 rows of
// text and the prompt on the last row.
class TextPagesTest : public MainScreenTest {
 protected:
  void Show(const std::string& text, const std::string& keys) {
    SelectWindow(kWorkSlot, 0);
    con().Keys(keys);
    ShowTextPages(text);
    EXPECT_EQ(con().KeysLeft(), 0u);
  }
  std::string Row(size_t wait, int r) const {
    return const_cast<TextPagesTest*>(this)->con().Waits.at(wait).At(28, 10 + r, 51);
  }
  static std::string Padded(const std::string& s) { return s + std::string(51 - s.size(), ' '); }
};

std::string Lines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "VAR" + std::to_string(i) + " 12.5 String 1234\r\n";
  return text;
}

const std::string kNext = " Une touche : page suivante, ESC : fin";
const std::string kLast = " Une touche pour continuer ...";

TEST_F(TextPagesTest, PageByPageUntilTheLast) {
  Show(Lines(1, 30), "Space x Enter");
  const auto& w = con().Waits;
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(Row(0, 1), Padded("VAR1 12.5 String 1234"));
  EXPECT_EQ(Row(0, 12), Padded("VAR12 12.5 String 1234"));
  EXPECT_EQ(Row(0, 13), Padded(kNext));
  EXPECT_EQ(Row(1, 1), Padded("VAR13 12.5 String 1234"));
  EXPECT_EQ(Row(1, 13), Padded(kNext));
  EXPECT_EQ(Row(2, 6), Padded("VAR30 12.5 String 1234"));
  EXPECT_EQ(Row(2, 7), Padded(""));  // the rest of the last page is cleared
  EXPECT_EQ(Row(2, 13), Padded(kLast));
}

TEST_F(TextPagesTest, EscEndsAtOnce) {
  Show(Lines(1, 30), "Esc");
  EXPECT_EQ(con().Waits.size(), 1u);
}

// Exactly one window of rows is one page; an empty reply still shows the
// prompt and waits.
TEST_F(TextPagesTest, PageBoundaries) {
  Show(Lines(1, 12), "Space");
  EXPECT_EQ(Row(0, 13), Padded(kLast));
  con().Waits.clear();
  Show(Lines(1, 13), "Space Space");
  EXPECT_EQ(Row(0, 13), Padded(kNext));
  EXPECT_EQ(Row(1, 1), Padded("VAR13 12.5 String 1234"));
  con().Waits.clear();
  Show("", "Space");
  EXPECT_EQ(Row(0, 1), Padded(""));
  EXPECT_EQ(Row(0, 13), Padded(kLast));
}

// Every kind of line end; a line wider than the window goes on in the next
// row; control bytes (a bell, an escape, a backspace) show as '.'.
TEST_F(TextPagesTest, LineEndsWrappingAndControlBytes) {
  const std::string wide = std::string(51, 'a') + "bcd";
  Show("one\ntwo\rthree\r\n\r\nfive\a\x1b[2J\b\t.\r\n" + wide, "Space");
  EXPECT_EQ(Row(0, 1), Padded("one"));
  EXPECT_EQ(Row(0, 2), Padded("two"));
  EXPECT_EQ(Row(0, 3), Padded("three"));
  EXPECT_EQ(Row(0, 4), Padded(""));
  EXPECT_EQ(Row(0, 5), Padded("five..[2J. ."));
  EXPECT_EQ(Row(0, 6), std::string(51, 'a'));
  EXPECT_EQ(Row(0, 7), Padded("bcd"));
  EXPECT_EQ(Row(0, 8), Padded(""));
}

}  // namespace
