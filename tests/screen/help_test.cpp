// The help pages: four pages on 25 lines, two on 43 and on 50; only F1
// and Ctrl+A turn them.
#include "screen/help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cp437.h"
#include "screen_fixture.h"

namespace {

std::string U(const char* cp437Source) { return base::ToUtf8(base::Cp(cp437Source)); }

// The screen as UTF-8 rows at every wait for a key.
class WaitRecorder : public console::headless::HeadlessConsole {
 public:
  struct Rows {
    std::vector<std::string> Text;  // Text[0] is screen row 1
    // len characters of row y from column x (1-based).
    std::string At(int x, int y, int len) const {
      std::string out;
      for (int c = x; c < x + len; ++c) base::AppendUtf8(out, base::Cp437ToUnicode(Cells.at(y - 1).at(c - 1)));
      return out;
    }
    std::vector<std::string> Cells;  // CP437 bytes of each row
  };
  std::vector<Rows> Waits;
  void PollInput(int timeoutMs, bool blocking) override {
    if (blocking) {
      Rows r;
      for (int y = 0; y < console::ScreenRows(); ++y) {
        std::string row;
        for (int x = 0; x < console::kColumns; ++x) row += static_cast<char>(console::GetCell(x, y).Ch);
        r.Cells.push_back(row);
        r.Text.push_back(base::ToUtf8(row));
      }
      Waits.push_back(r);
    }
    HeadlessConsole::PollInput(timeoutMs, blocking);
  }
};

class HelpTest : public ScreenTest {
 protected:
  void TearDown() override {
    console::SetBackend(nullptr);
    ScreenTest::TearDown();
  }
  // Runs the help over the main screen's windows on keys and checks that it
  // closed exactly at their end and gave the screen back.
  void Run(int lines, const std::string& keys) {
    Install(lines);
    console::SetBackend(&con_);
    console::SetAttr(0x1F);
    console::SetWindow(1, 1, console::kColumns, lines);
    FillWindow(178, 0x13);
    console::SetAttr(0x17);
    OpenMainScreenWindows(static_cast<uint8_t>(lines));
    SelectWindow(kListSlot, 1);
    console::GotoXY(3, 4);
    ScreenSnapshot before = TakeSnapshot();
    con_.Keys(keys);
    ShowHelp();
    EXPECT_EQ(con_.KeysLeft(), 0u);
    EXPECT_EQ(Differences(TakeSnapshot(), before), (std::vector<std::pair<int, int>>{}));
    EXPECT_EQ(console::WhereX(), 3);
    EXPECT_EQ(console::WhereY(), 4);
    EXPECT_TRUE(console::CursorVisible());
  }
  // Interior row r (1-based) of the help window, from column c.
  std::string Line(size_t wait, int c, int r, int len) const { return con_.Waits.at(wait).At(27 + c, 10 + r, len); }
  WaitRecorder& con() { return con_; }

 private:
  WaitRecorder con_;
};

TEST_F(HelpTest, FourPagesOn25Lines) {
  Run(25, "Esc Enter A Down F1 Alt-X F1 x F1 F1");
  const auto& w = con().Waits;
  ASSERT_EQ(w.size(), 10u);
  // Page 1 while the ignored keys come.
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(Line(i, 1, 2, 7), "  F1   ");
    EXPECT_EQ(Line(i, 10, 2, 33), "Cette Aide puis les autres pages.");
    EXPECT_EQ(Line(i, 1, 4, 7), U(" ↑ , ↓ "));
    EXPECT_EQ(Line(i, 10, 9, 39), U("par \"◄┘\" en utilisant les paramètres de"));
    EXPECT_EQ(Line(i, 10, 13, 38), U("de catalogue sans perdre la sélection."));
  }
  EXPECT_NE(w[0].Text[9].find("AIDE globale pour HP Vorlane"), std::string::npos);
  // Page 2: items 6 to 10, 13 rows up.
  EXPECT_EQ(Line(5, 1, 2, 7), "HomeFin");
  EXPECT_EQ(Line(5, 10, 2, 36), U("Revenir au début ou en fin de liste."));
  EXPECT_EQ(Line(5, 10, 13, 38), std::string(38, ' '));  // cleared between pages
  EXPECT_EQ(Line(6, 1, 12, 7), "(Alt V)");
  EXPECT_EQ(Line(6, 10, 10, 42), "Editeur d'images au format GROB de la HP48");
  // Page 3: items 11 to 14, 25 rows up.
  EXPECT_EQ(Line(7, 1, 2, 7), " Alt M ");
  EXPECT_EQ(Line(8, 1, 8, 7), " Alt X ");
  EXPECT_EQ(Line(8, 10, 8, 35), "ou ESC pour sortir de HP Vorlane.  ");
  // Kermit mode's keys last, the text's second row on the shadow's row,
  // which is the window's last.
  EXPECT_EQ(Line(8, 1, 12, 7), "Alt D/F");
  EXPECT_EQ(Line(8, 10, 12, 41), "Mode Kermit : D liste les variables de la");
  EXPECT_EQ(Line(8, 10, 13, 27), U("HP48, F arrête son serveur."));
  EXPECT_EQ(Line(8, 2, 13, 7), U("▀▀▀▀▀▀▀"));
  // Page 4: server mode and the remote command.
  EXPECT_EQ(Line(9, 1, 2, 7), " Alt K ");
  EXPECT_EQ(Line(9, 10, 3, 38), U("KGET, ARCHIVE, RESTORE). ESC l'arrête."));
  EXPECT_EQ(Line(9, 1, 5, 7), " Alt E ");
  EXPECT_EQ(Line(9, 10, 6, 18), "sa pile en retour.");
}

TEST_F(HelpTest, CtrlATurnsThePagesToo) { Run(25, "Ctrl-A Ctrl-A Ctrl-A Ctrl-A"); }

// Every item of the table but the two last fit on one page.
TEST_F(HelpTest, TwoPagesOn50Lines) {
  Run(50, "Esc F1 F1");
  const auto& w = con().Waits;
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(Line(2, 1, 2, 7), " Alt K ");
  EXPECT_EQ(Line(0, 1, 2, 7), "  F1   ");
  EXPECT_EQ(Line(0, 1, 15, 7), "HomeFin");
  EXPECT_EQ(Line(0, 10, 21, 39), U("correspondre à ceux de la HP48 ds IOPAR"));
  EXPECT_EQ(Line(0, 1, 33, 7), " Alt X ");
  EXPECT_EQ(Line(0, 1, 37, 7), "Alt D/F");
  EXPECT_EQ(Line(0, 10, 38, 27), U("HP48, F arrête son serveur."));
}

// The 31 rows of the 43-line window hold items 1 to 13; the rest go on
// a second page.
TEST_F(HelpTest, TwoPagesOn43Lines) {
  Run(43, "F1 F1");
  const auto& w = con().Waits;
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(Line(0, 1, 31, 7), " Alt S ");
  EXPECT_EQ(Line(0, 10, 31, 37), "Affiche les statistiques de la BIBLE.");
  EXPECT_EQ(Line(1, 1, 2, 7), " Alt X ");
  EXPECT_EQ(Line(1, 1, 6, 7), "Alt D/F");
  EXPECT_EQ(Line(1, 10, 7, 27), U("HP48, F arrête son serveur."));
  EXPECT_EQ(Line(1, 1, 9, 7), " Alt K ");
  EXPECT_EQ(Line(1, 1, 12, 7), " Alt E ");
  EXPECT_EQ(Line(1, 1, 31, 7), std::string(7, ' '));
}

}  // namespace
