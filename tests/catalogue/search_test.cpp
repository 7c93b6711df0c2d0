// R of the catalogue browser: the search form, the search, the result
// browser and the deletion of the hits.
#include <gtest/gtest.h>

#include <algorithm>

#include "editor_fixture.h"

namespace {

// The searches below refer to these records by number, counted from 1. "ASC" occurs in the names
// of 1, 3 and 4 (CASCADE.BIN has it in the middle), and "Aut" in that case occurs in the author of
// 4 alone. Changing a record or the order changes the expected hits and counters.
std::vector<BibleRecord> Five() {
  return {Named("ASCII.ASC", "AUTEUR1", "TB"), Named("PROG.BIN", "AUT", "TB", "avec un commentaire"),
          Named("GAME.ASC", "AUT", "B"), Named("CASCADE.BIN", "Autre", "TB"), Named("TOOL.BIN")};
}

std::vector<uint32_t> Hits() { return HitList; }

struct SearchCase {
  const char* What;
  const char* Keys;  // after "r", up to the Enter that starts the search
  std::vector<uint32_t> Hits;
};

TEST_F(EditorTest, SearchFindsTheRecordsThatMatchEveryCriterion) {
  // Esc ends the typing and the Enter after it starts the search. Criteria are joined by "and":
  // AUT fits 1, 2 and 3, but record 3 has state B, so AUT with TB leaves 1 and 2.
  const SearchCase cases[] = {
      {"a name in small letters is taken in capitals", "asc Esc Enter", {1, 3, 4}},
      {"the author keeps its case", "Down Down Aut Esc Enter", {4}},
      {"two criteria must both occur", "Down Down AUT Down TB Esc Enter", {1, 2}},
      {"no criterion finds every record", "Esc Enter", {1, 2, 3, 4, 5}},
      {"a catalogue in small letters", "Down jeu Esc Enter", {1, 2, 3, 4, 5}},
      {"a leading blank in the comment finds the records without one", "Up Space Esc Enter", {1, 3, 4, 5}},
      {"a comment word", "Up comm Esc Enter", {2}},
      {"Down on the comment criterion goes back to the name", "Up Down asc Esc Enter", {1, 3, 4}},
      {"Enter in a field keeps editing it", "PROG Enter Home G Esc Enter", {}},
      {"the state with its character 0", "Down Down Down Down Down ASC Esc Enter", {1, 2, 3, 4, 5}},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.What);
    Start(25);
    WriteBible(Five());
    // With hits, one Esc leaves the result browser and a second the catalogue browser. Without
    // hits no result browser opens, so one Esc is enough.
    Run(std::string("r ") + c.Keys + (c.Hits.empty() ? " Esc" : " Esc Esc"));
    EXPECT_EQ(Hits(), c.Hits);
  }
}

TEST_F(EditorTest, ResultBrowserMovesAmongTheHitsAndReturnsOnTheHitShown) {
  WriteBible(Five());
  hc().Keys("r asc Esc Enter Up");
  // The script runs out while the browser waits for a key, which leaves its screen in place for
  // the checks below.
  EXPECT_THROW(EditBible(), console::headless::ScriptExhausted);
  EXPECT_EQ(Counter(), "0002/0003");
  EXPECT_EQ(Win(11, 1, 12), "GAME.ASC    ");
  EXPECT_EQ(Win(1, 12, 51), "  <HOME,↑,↓,FIN> ▄  <Pg↑> ENVOYER ▄  <S> EFFACER ▄ ");
  // Columns 3, 21 and 38 hold the "<" that opens each button; sending and deleting are white on
  // red, the movement keys yellow on red.
  EXPECT_EQ(WinAttr(21, 12), 0x4F);
  EXPECT_EQ(WinAttr(38, 12), 0x4F);
  EXPECT_EQ(WinAttr(3, 12), 0x4E);

  Start(25);
  WriteBible(Five());
  // Up goes to the next higher number and Down to the lower one. After End, Up has nowhere to go,
  // and Down leads from hit 3 to hit 2; in the run after this one Down stays on hit 1 in the same
  // way.
  Run("r asc Esc Enter End Up Down Esc Esc");
  EXPECT_EQ(Counter(), "0003/0005");  // hit 2 is record 3
  Start(25);
  WriteBible(Five());
  Run("r asc Esc Enter End Home Down Esc Esc");
  EXPECT_EQ(Counter(), "0001/0005");
}

TEST_F(EditorTest, NothingFoundShowsItAndGoesBackToRecord1) {
  WriteBible(Five());
  Run("Up Up r ZZZ Esc Enter Esc");
  EXPECT_TRUE(HitList.empty());
  EXPECT_NE(std::find(hc().Events.begin(), hc().Events.end(), "sleep 1500"), hc().Events.end());
  EXPECT_EQ(Counter(), "0001/0005");
}

TEST_F(EditorTest, EscapeBeforeTheSearchKeepsTheRecordShown) {
  WriteBible(Five());
  // The first Esc ends the typing, the second cancels in place of the Enter that would search, and
  // the third leaves the catalogue browser.
  Run("Up r asc Esc Esc Esc");
  EXPECT_TRUE(HitList.empty());
  EXPECT_EQ(Counter(), "0002/0005");
}

TEST_F(EditorTest, SearchFormIsAnEmptyRecordWithItsButtons) {
  WriteBible(Five());
  hc().Keys("Up r");
  EXPECT_THROW(EditBible(), console::headless::ScriptExhausted);
  EXPECT_EQ(Win(22, 3, 15), "       0 octets");
  // A zero date field reads as day 0, month 0 of 1980, the year DOS dates count from.
  EXPECT_EQ(Win(42, 3, 8), "00/00/80");
  EXPECT_EQ(Counter(), "0002/0005");
  EXPECT_EQ(Win(1, 12, 28), "      <ESC> FIN DE SAISIE ▄ ");
  EXPECT_EQ(WinAttr(7, 12), 0x4F);
  Start(25);
  WriteBible(Five());
  hc().Keys("r Esc");
  EXPECT_THROW(EditBible(), console::headless::ScriptExhausted);
  EXPECT_EQ(Win(1, 12, 45), "      ◄─┘ RECHERCHER ▄        <ESC> Annuler ▄");
}

TEST_F(EditorTest, SearchStopsAt3999HitsWithATone) {
  std::vector<BibleRecord> many(5000, Named("SAME.ASC"));
  WriteBible(many);
  Run("r Esc Enter End Esc Esc");
  EXPECT_EQ(HitList.size(), 3999u);
  EXPECT_EQ(HitList.back(), 3999);
  // The four events must follow each other without a gap, as std::search looks for the whole run.
  std::vector<std::string> tone = {"bell", "tone 3000", "sleep 2", "tone 0"};
  EXPECT_NE(std::search(hc().Events.begin(), hc().Events.end(), tone.begin(), tone.end()), hc().Events.end());
  EXPECT_EQ(Counter(), "3999/5000");
}

TEST_F(EditorTest, DeletingTheHitsRemovesExactlyThemAndEndsTheBrowser) {
  WriteBible(Five());
  // Up moves to hit 2 first, to show that s deletes the whole hit list, records 1, 3 and 4, and
  // not just the hit on screen. No Esc follows because the deletion also ends the catalogue
  // browser.
  Run("r asc Esc Enter Up s Enter");
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"PROG.BIN", "TOOL.BIN"}));
  EXPECT_EQ(Bytes(Stored()[0]), Bytes(Five()[1]));
  EXPECT_EQ(Bytes(Stored()[1]), Bytes(Five()[4]));
  EXPECT_EQ(RecordCount, 2);
  EXPECT_EQ(CurrentNumber, 1);
  EXPECT_FALSE(tmp().Exists("RU_Zedov.$$$"));
}

TEST_F(EditorTest, EscapeBeforeDeletingTheHitsEndsOnlyTheResultBrowser) {
  WriteBible(Five());
  const std::string before = BibleBytes();
  Run("r asc Esc Enter Up s Esc Esc");
  EXPECT_EQ(BibleBytes(), before);
  EXPECT_EQ(Counter(), "0003/0005");
}

TEST_F(EditorTest, DeletingTheHitsWithoutDiskSpaceKeepsTheCatalogue) {
  WriteBible(Five());
  const std::string before = BibleBytes();
  // The limit makes the rewrite fail partway, after 244 bytes, and the old catalogue must still be
  // there byte for byte.
  dos::SetWriteLimit(244);
  hc().Keys("r asc Esc Enter s Enter Space");
  EditBible();
  dos::SetWriteLimit(-1);
  EXPECT_EQ(BibleBytes(), before);
  EXPECT_TRUE(console::KeyPressed());
}

}  // namespace
