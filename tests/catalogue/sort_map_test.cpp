// The progress map of the sort, and Escape during a sort.
#include <algorithm>
#include <random>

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
    uint16_t PerCell;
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

// The sort done the long way: records in a vector, keys compared as the
// partition sort of the T command does, Escape seen at the given exchange.
std::vector<std::string> ReferenceSort(std::vector<std::string> keys, int escapeAt) {
  int calls = 0;
  bool running = true;
  std::function<void(int, int)> range = [&](int l, int r) {
    int i = l, j = r;
    const std::string pivot = keys[(l + r) / 2 - 1];
    do {
      while (keys[i - 1] < pivot) ++i;
      while (pivot < keys[j - 1]) --j;
      if (i <= j) {
        if (++calls == escapeAt) running = false;
        else std::swap(keys[i - 1], keys[j - 1]);
        if (!running) return;
        ++i;
        --j;
      }
    } while (i <= j);
    if (l < j) range(l, j);
    if (i < r) range(i, r);
  };
  range(1, static_cast<int>(keys.size()));
  return keys;
}

TEST_F(SortMapTest, EscapeAbandonsTheSortAndKeepsEveryRecordOnce) {
  std::mt19937 rng(7);
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) names.push_back("F" + std::to_string(rng() % 100000) + "." + std::to_string(i));
  std::vector<BibleRecord> records = Names(names);
  std::vector<std::string> padded;
  for (const BibleRecord& r : records) padded.push_back(FieldText(r.Name));
  // The terminal is asked for keys at the first exchange and then at every
  // 32nd: an Escape arriving at the n-th look is seen at exchange 32(n-1)+1.
  for (int look : {1, 2, 3, 6}) {
    const int exchange = 32 * (look - 1) + 1;
    SCOPED_TRACE(exchange);
    Start(25);
    rec_.Looks = 0;
    rec_.Waits.clear();
    SortByName(records, look);
    std::vector<std::string> expected;
    for (const std::string& p : ReferenceSort(padded, exchange)) expected.push_back(TrimRight(p));
    std::vector<std::string> got = StoredNames();
    EXPECT_EQ(got, expected) << "the order reached when Escape came";
    std::vector<std::string> a = got, b = names;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << "every record once";
    if (exchange == 1) {
      EXPECT_EQ(got, names) << "Escape at the first exchange stops before any";
    } else {
      EXPECT_NE(got, names) << "the exchanges before Escape were written";
      EXPECT_NE(got, b) << "abandoned before the end";
    }
  }
}

TEST_F(SortMapTest, KeysTypedAheadAreSeenAtTheFirstExchanges) {
  // Two keys typed ahead: X is taken and dropped at the first exchange,
  // Escape stops the sort at the second, which is not made.
  std::vector<std::string> names = {"E", "D", "C", "B", "A"};
  std::vector<BibleRecord> records = Names(names);
  std::vector<std::string> padded;
  for (const BibleRecord& r : records) padded.push_back(FieldText(r.Name));
  WriteBible(records);
  OpenBible bible = Open();
  rec_.Install();
  rec_.KeysAtLook = 1;  // while the first exchange looks at the terminal
  rec_.KeysToPush = console::headless::ParseKeys("X Esc");
  rec_.Keys("N Enter Space");
  SortCatalogue(bible);
  EXPECT_EQ(rec_.Looks, 2) << "the first exchange and the final wait";
  std::vector<std::string> expected;
  for (const std::string& p : ReferenceSort(padded, 2)) expected.push_back(TrimRight(p));
  EXPECT_EQ(StoredNames(), expected);
  EXPECT_NE(StoredNames(), names);
}

}  // namespace
}  // namespace statsfix
