// The help pages: three pages on 25 lines, two on 43, one on 50; only F1
// and Ctrl+A turn them.
#include <gtest/gtest.h>

#include "main_screen_fixture.h"
#include "base/cp437.h"
#include "screen/help.h"

namespace {

std::string U(const char* cp437Source) { return base::ToUtf8(base::Cp(cp437Source)); }

class HelpTest : public MainScreenTest {
 protected:
  // Runs the help on keys and checks that it closed exactly at their end and
  // gave the screen back.
  void Run(int lines, const std::string& keys) {
    Start(lines);
    SelectWindow(kListSlot, 1);
    console::GotoXY(3, 4);
    CellGrid before = CurrentCells();
    con().Keys(keys);
    ShowHelp();
    EXPECT_EQ(con().KeysLeft(), 0u);
    EXPECT_EQ(CurrentCells(), before);
    EXPECT_EQ(console::WhereX(), 3);
    EXPECT_EQ(console::WhereY(), 4);
    EXPECT_TRUE(console::CursorVisible());
  }
  // Interior row r (1-based) of the help window, from column c.
  std::string Line(size_t wait, int c, int r, int len) const { return con_const().Waits.at(wait).At(27 + c, 10 + r, len); }
  const RecordingConsole& con_const() const { return const_cast<HelpTest*>(this)->con(); }
};

TEST_F(HelpTest, ThreePagesOn25Lines) {
  Run(25, "Esc Enter A Down F1 Alt-X F1 x F1");
  const auto& w = con().Waits;
  ASSERT_EQ(w.size(), 9u);
  // Page 1 while the ignored keys come.
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(Line(i, 1, 2, 7), "  F1   ");
    EXPECT_EQ(Line(i, 10, 2, 33), "Cette Aide puis les autres pages.");
    EXPECT_EQ(Line(i, 1, 4, 7), U(" ↑ , ↓ "));
    EXPECT_EQ(Line(i, 10, 9, 39), U("par \"◄┘\" en utilisant les paramètres de"));
    EXPECT_EQ(Line(i, 10, 13, 38), U("de catalogue sans perdre la sélection."));
  }
  EXPECT_NE(w[0].Rows[9].find("AIDE globale pour HP Vorlane"), std::string::npos);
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
}

TEST_F(HelpTest, CtrlATurnsThePagesToo) { Run(25, "Ctrl-A Ctrl-A Ctrl-A"); }

TEST_F(HelpTest, OnePageOn50Lines) {
  Run(50, "Esc F1");
  const auto& w = con().Waits;
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(Line(0, 1, 2, 7), "  F1   ");
  EXPECT_EQ(Line(0, 1, 15, 7), "HomeFin");
  EXPECT_EQ(Line(0, 10, 21, 39), U("correspondre à ceux de la HP48 ds IOPAR"));
  EXPECT_EQ(Line(0, 1, 33, 7), " Alt X ");
}

// The 31 rows of the 43-line window hold items 1 to 13; item 14 has a
// page of its own.
TEST_F(HelpTest, TwoPagesOn43Lines) {
  Run(43, "F1 F1");
  const auto& w = con().Waits;
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(Line(0, 1, 31, 7), " Alt S ");
  EXPECT_EQ(Line(0, 10, 31, 37), "Affiche les statistiques de la BIBLE.");
  EXPECT_EQ(Line(1, 1, 2, 7), " Alt X ");
  EXPECT_EQ(Line(1, 1, 31, 7), std::string(7, ' '));
}

}  // namespace
