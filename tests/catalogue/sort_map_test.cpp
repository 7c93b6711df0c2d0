// The progress map of the sort, and Escape during a sort.
#include <algorithm>
#include <cstdio>

#include "catalogue/sort.h"
#include "sort_recorder.h"
#include "stats_fixture.h"

namespace statsfix {
namespace {

class SortMapTest : public Test {
 protected:
  // Sorts by name through the menu with the recording console; returns the
  // screen as it stood at the wait after the sort.
  Screenshot SortByName(const std::vector<BibleRecord>& records, int escapeAtExchange = 0) {
    WriteBible(records);
    OpenBible bible = Open();
    rec_.Install();
    rec_.EscapeAtLook = escapeAtExchange;
    rec_.Keys("N Enter Space");
    SortCatalogue(bible);
    EXPECT_EQ(rec_.KeysLeft(), 0u);
    EXPECT_GE(rec_.Waits.size(), 1u);
    return rec_.Waits.empty() ? Screenshot{} : rec_.Waits.back();
  }
  static console::Cell WinCell(const Screenshot& s, int x, int y) { return s.At(27 + x, 10 + y); }

  RecordingConsole rec_;
};

std::vector<BibleRecord> Names(const std::vector<std::string>& names) {
  std::vector<BibleRecord> out;
  for (const std::string& n : names) out.push_back(WithName(n));
  return out;
}

TEST_F(SortMapTest, RecordsPerCellFollowsTheScreen) {
  struct Case {
    uint32_t Records;
    int Lines;
    uint32_t PerCell;
  };
  for (const Case& c : std::vector<Case>{{1, 25, 1},
                                         {528, 25, 1},
                                         {529, 25, 2},
                                         {600, 25, 2},
                                         {1056, 25, 2},
                                         {1296, 43, 1},
                                         {1297, 43, 2},
                                         {1584, 50, 1},
                                         {1585, 50, 2},
                                         {65535, 25, 125},
                                         {0, 25, 1}})
    EXPECT_EQ(ComputeRecordsPerCell(c.Records, c.Lines), c.PerCell) << c.Records << " on " << c.Lines;
}

TEST_F(SortMapTest, CellsOfOneRecordEachFollowTheRows) {
  RecordsPerCell = 1;
  auto cell = [](uint32_t n) {
    GotoMapCell(n);
    return std::pair(console::WhereX(), console::WhereY());
  };
  EXPECT_EQ(cell(1), std::pair(2, 2));
  EXPECT_EQ(cell(48), std::pair(49, 2));
  EXPECT_EQ(cell(49), std::pair(2, 3));
  EXPECT_EQ(cell(528), std::pair(49, 12));
  Start(50);
  RecordsPerCell = 1;
  EXPECT_EQ(cell(1), std::pair(2, 4));  // two rows lower on the taller screens
  EXPECT_EQ(cell(1584), std::pair(49, 36));
}

TEST_F(SortMapTest, SixHundredRecordsOnTwentyFiveLinesShareCellsTwoByTwo) {
  RecordsPerCell = ComputeRecordsPerCell(600, 25);
  ASSERT_EQ(RecordsPerCell, 2);
  auto cell = [](uint32_t n) {
    GotoMapCell(n);
    return std::pair(console::WhereX(), console::WhereY());
  };
  // The column is the rounded fraction of the row (halves go up), so the
  // pairs are 2-3, 4-5, ... with record 1 and the row's last record alone.
  EXPECT_EQ(cell(1), std::pair(2, 2));
  for (uint32_t n = 2; n < 96; n += 2) {
    EXPECT_EQ(cell(n), cell(n + 1)) << n;
    EXPECT_NE(cell(n), cell(n - 1)) << n;
  }
  EXPECT_EQ(cell(96), std::pair(50, 2));
  EXPECT_EQ(cell(97), std::pair(2, 3));
  EXPECT_EQ(cell(600), std::pair(2 + 12, 8));  // 599 = 6 * 96 + 23: column round(11.5 + 0.01)
}

TEST_F(SortMapTest, MapOfASmallSortCellByCell) {
  // Already in order: the sort exchanges 2 with itself, then 3 with itself;
  // cells 1 and 4 keep their starting shades.
  Screenshot s = SortByName(Names({"A", "B", "C", "D"}));
  EXPECT_EQ(WinCell(s, 2, 2).Ch, 0xB1);  // B0h + 1 mod 3
  EXPECT_EQ(WinCell(s, 3, 2).Ch, 0xDB);
  EXPECT_EQ(WinCell(s, 4, 2).Ch, 0xDB);
  EXPECT_EQ(WinCell(s, 5, 2).Ch, 0xB1);  // B0h + 4 mod 3
  EXPECT_EQ(WinCell(s, 6, 2).Ch, ' ');
  EXPECT_EQ(WinCell(s, 1, 2).Ch, ' ');
  for (int x = 2; x <= 5; ++x) {
    EXPECT_EQ(WinCell(s, x, 2).Attr, 0x2E);
  }
  std::string title, hint;
  for (int x = 4; x < 4 + 28; ++x) title += static_cast<char>(WinCell(s, x, 1).Ch);
  for (int x = 4; x < 4 + 22; ++x) hint += static_cast<char>(WinCell(s, x, 13).Ch);
  EXPECT_EQ(title, "Patientez : TRI en cours ...");
  EXPECT_EQ(hint, "(ESC) pour ABANDONNER.");
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_FALSE(tmp().Exists("RU_Zedov.$$$"));
}

TEST_F(SortMapTest, MapOfAShuffledSortCellByCell) {
  // C A B: pivot A; 1 and 2 exchange, then in 2..3 (pivot C) 2 and 3.
  Screenshot s = SortByName(Names({"C", "A", "B"}));
  EXPECT_EQ(WinCell(s, 2, 2).Ch, 0xDB);
  EXPECT_EQ(WinCell(s, 3, 2).Ch, 0xDB);
  EXPECT_EQ(WinCell(s, 4, 2).Ch, 0xDB);
  EXPECT_EQ(WinCell(s, 5, 2).Ch, ' ');
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(SortMapTest, OneRecordIsExchangedWithItself) {
  WriteBible(Names({"ONLY"}));
  const std::string before = BibleBytes();
  Screenshot s = SortByName(Names({"ONLY"}));
  EXPECT_EQ(WinCell(s, 2, 2).Ch, 0xDB);
  EXPECT_EQ(BibleBytes(), before);
}

TEST_F(SortMapTest, TallerScreenShowsTheMapLowerAndTheKeyHelpAfterwards) {
  Start(43);
  Screenshot s = SortByName(Names({"B", "A"}));
  EXPECT_EQ(WinCell(s, 2, 4).Ch, 0xDB);
  EXPECT_EQ(WinCell(s, 3, 4).Ch, 0xDB);
  std::string hint;
  for (int x = 4; x < 4 + 22; ++x) hint += static_cast<char>(WinCell(s, x, 31).Ch);
  EXPECT_EQ(hint, "(ESC) pour ABANDONNER.");
  // After the wait the window is cleared and the key help drawn from row 15.
  EXPECT_EQ(WinChar(1, 15), 0xCD);
  EXPECT_EQ(WinRow(1), std::string(51, ' '));
}

TEST_F(SortMapTest, EndOfSortSoundsAndLeavesTheKeyForTheBrowser) {
  WriteBible(Names({"B", "A"}));
  OpenBible bible = Open();
  hc().Keys("N Enter Esc");
  hc().ClearEvents();
  SortCatalogue(bible);
  EXPECT_EQ(hc().Bells(), 1);
  EXPECT_NE(std::find(hc().Events.begin(), hc().Events.end(), "tone 2440"), hc().Events.end());
  EXPECT_TRUE(console::KeyPressed()) << "the key that ended the wait is still there";
  EXPECT_EQ(console::ReadKey(), 27);
  EXPECT_TRUE(console::CursorVisible());
}

// Escape typed ahead: the sort takes one key per exchange and drops any that
// is not Escape, so "X X Esc" stops it at its third exchange. The orders
// below were worked out by hand from the partition sort (pivot the key at
// (l + r) div 2; i up past smaller keys, j down past greater ones; exchange
// while i <= j; then l..j and i..r).
//
// G C E A F B D makes six exchanges:
//   1-7 (pivot A): (1,4)          -> A C E G F B D; then 2..7 only
//   2-7 (pivot G): (4,7)          -> A C E D F B G; then 2..6 only
//   2-6 (pivot D): (3,6), (4,4)   -> A C B D F E G; then 2..3 and 5..6
//   2-3 (pivot C): (2,3)          -> A B C D F E G
//   5-6 (pivot F): (5,6)          -> A B C D E F G
// Escape at the fifth exchange stops 2..3, but 2..6 still starts 5..6, whose
// first exchange is made: C and B stay, F and E are exchanged.
// B A C F E D: (3,3) with pivot C, then (1,2) in 1..2, then (4,6) and (5,5)
// in 4..6; Escape at the second exchange still lets 4..6 make its first.
TEST_F(SortMapTest, EscapeTypedAheadStopsAtTheExchangeItReaches) {
  struct Case {
    std::vector<std::string> Names;
    int EscapeAt;  // the exchange that sees Escape; 0: none
    std::vector<std::string> Left;
  };
  const std::vector<std::string> seven = {"G", "C", "E", "A", "F", "B", "D"};
  const std::vector<std::string> six = {"B", "A", "C", "F", "E", "D"};
  // One case a line.
  // clang-format off
  const std::vector<Case> cases = {
      {seven, 1, {"G", "C", "E", "A", "F", "B", "D"}},
      {seven, 2, {"A", "C", "E", "G", "F", "B", "D"}},
      {seven, 3, {"A", "C", "E", "D", "F", "B", "G"}},
      {seven, 4, {"A", "C", "B", "D", "F", "E", "G"}},
      {seven, 5, {"A", "C", "B", "D", "E", "F", "G"}},
      {seven, 6, {"A", "B", "C", "D", "F", "E", "G"}},
      {seven, 0, {"A", "B", "C", "D", "E", "F", "G"}},
      {six, 1, {"B", "A", "C", "F", "E", "D"}},
      {six, 2, {"B", "A", "C", "D", "E", "F"}},
      {six, 3, {"A", "B", "C", "F", "E", "D"}},
      {six, 0, {"A", "B", "C", "D", "E", "F"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Names) + " Escape at " + std::to_string(c.EscapeAt));
    Start(25);
    WriteBible(Names(c.Names));
    OpenBible bible = Open();
    rec_.Install();
    rec_.Looks = 0;
    rec_.KeysAtLook = 0;
    if (c.EscapeAt > 0) {
      std::string keys;
      for (int k = 1; k < c.EscapeAt; ++k) keys += "X ";
      rec_.KeysAtLook = 1;  // typed ahead before the first exchange looks
      rec_.KeysToPush = console::headless::ParseKeys(keys + "Esc");
    }
    rec_.Keys("N Enter Space");
    SortCatalogue(bible);
    EXPECT_EQ(rec_.KeysLeft(), 0u);
    EXPECT_EQ(StoredNames(), c.Left);
  }
}

// Keys typed on the terminal reach the sort when it looks there: at the first
// exchange, then at every 32nd. Records in descending order make the first
// partition exchange 1 with n, 2 with n - 1, and so on up to the middle, so
// an Escape seen at exchange m + 1 leaves the m outermost pairs exchanged and
// the rest untouched.
TEST_F(SortMapTest, EscapeOnTheTerminalIsSeenAtEveryThirtySecondExchange) {
  const int n = 300;
  auto name = [](int v) {
    char b[8];
    std::snprintf(b, sizeof b, "N%03d", v);
    return std::string(b);
  };
  std::vector<std::string> descending;
  for (int p = 1; p <= n; ++p) descending.push_back(name(n + 1 - p));
  for (int look : {1, 2, 3, 5}) {
    const int made = 32 * (look - 1);
    SCOPED_TRACE(look);
    Start(25);
    rec_.Looks = 0;
    rec_.KeysAtLook = 0;
    rec_.Waits.clear();
    SortByName(Names(descending), look);
    std::vector<std::string> expected;
    for (int p = 1; p <= n; ++p) expected.push_back(p <= made || p > n - made ? name(p) : name(n + 1 - p));
    EXPECT_EQ(StoredNames(), expected);
    EXPECT_EQ(rec_.Looks, look + 1) << "the looks up to Escape, then the final wait";
  }
}

}  // namespace
}  // namespace statsfix
