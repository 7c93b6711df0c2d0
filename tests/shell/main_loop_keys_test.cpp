// The highlight bar, scrolling and first-letter jumps of the main loop, run
// over folders of 0, 1, 5, R, R + 1 and 600 entries (R = 23 rows on 25 lines),
// each the root of a drive, where no "." and ".." come first.
#include <gtest/gtest.h>

#include "main_screen_fixture.h"
#include "shell/main_loop.h"

namespace {

struct KeyCase {
  int Files;
  std::string Keys;
  int Entry;          // CurrentEntry afterwards
  int Row;            // CursorRow afterwards
  int AucunRows = 0;  // empty folder: rows showing "Aucun fichier" from the top
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.Files << " entries, keys \"" << c.Keys << "\""; }

std::string Repeat(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? " " : "") + key;
  return s;
}

const std::string kDown22 = Repeat("Down", 22), kDown23 = Repeat("Down", 23), kUp22 = Repeat("Up", 22);

// Names: small folders A000 A001 B002 B003 C004 ...; 600 files A000-A024,
// B025 ... with only the first 512 listed (letters A to U).
const KeyCase kCases[] = {
    {0, "", 1, 1, 23},
    {0, "Down", 0, 1, 23},
    {0, "Up", 1, 1, 23},
    {0, "End", 0, 1, 1},
    {0, "A", 1, 1, 23},
    {0, "Enter", 1, 1, 23},
    {1, "Down", 1, 1},
    {1, "Up", 1, 1},
    {1, "End", 1, 1},
    {1, "A", 1, 1},
    {5, "Down", 2, 2},
    {5, "Down Down Down Down", 5, 5},
    {5, "Down Down Down Down Down", 5, 5},  // Down on the last entry
    {5, "Up", 1, 1},                        // Up on the first entry
    {5, "Down Up", 1, 1},
    {5, "End", 5, 5},  // short list: no scrolling
    {5, "End Home", 1, 1},
    {5, "A", 2, 1},    // the letter of the current entry: the next one
    {5, "A A", 2, 1},  // no wrap back to entry 1
    {5, "b", 3, 1},    // lower case
    {5, "B B", 4, 1},
    {5, "Down Down Down Down A", 5, 1},  // nothing after: the entry goes to row 1
    {5, "Z", 1, 1},                      // no match
    {5, "C Up", 4, 1},                   // Up on row 1 with entries above scrolls
    {5, "Ctrl-X", 2, 2},
    {5, "Ctrl-X Ctrl-X Ctrl-E", 2, 2},
    {5, "Ctrl-F Ctrl-B", 1, 1},
    {5, "Down Right Right Left", 2, 2},
    {23, kDown22, 23, 23},
    {23, kDown23, 23, 23},
    {23, "End", 23, 23},
    {23, "End Down", 23, 23},
    {24, kDown22, 23, 23},
    {24, kDown23, 24, 23},  // Down on the last row scrolls up
    {24, "End", 24, 23},    // long list: the last R entries
    {24, "End " + kUp22, 2, 1},
    {24, "End " + kUp22 + " Up", 1, 1},  // scrolls down
    {24, "L", 23, 1},
    {600, "End", 512, 23},
    {600, "End Down", 512, 23},
    {600, "U", 501, 1},
    {600, "u Up", 500, 1},
    {600, "W", 1, 1},  // W entries lie beyond the 512th
    {600, Repeat("Ctrl-X", 30), 31, 23},
};

class KeyTableTest : public MainScreenTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTableTest, BarAndRowsFollowTheKeys) {
  const KeyCase& c = GetParam();
  MakeFiles("", c.Files);
  ShowFolder("D:\\");
  RunLoop(c.Keys);
  EXPECT_EQ(CurrentEntry, c.Entry);
  EXPECT_EQ(CursorRow, c.Row);
  for (int r = 1; r <= R(); ++r) {
    std::string want;
    if (c.Files == 0)
      want = r <= c.AucunRows ? ShownLine("Aucun fichier") : ShownLine("");
    else
      want = ShownLine(FormatEntryLine(CurrentEntry - CursorRow + r));
    EXPECT_EQ(ListRow(r), want) << "row " << r;
    bool filled = want != ShownLine("");
    if (filled) {
      EXPECT_EQ(ListAttr(r), r == CursorRow ? 0x4F : 0x47) << "row " << r;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, KeyTableTest, ::testing::ValuesIn(kCases));

TEST_F(MainScreenTest, ListLinesOfAFolderComeInSearchOrder) {
  MakeFiles("", 600, 100);
  ShowFolder("D:\\");
  ASSERT_EQ(EntryCount, 512);
  EXPECT_EQ(FormatEntryLine(1), "A000    .TXT     100");
  EXPECT_EQ(FormatEntryLine(512), "U511    .TXT     100");
}

TEST_F(MainScreenTest, EscAndAltXEndTheLoopAndCtrlHClearsLikeBackspace) {
  MakeFiles("", 5);
  ShowFolder("D:\\");
  con().Keys("Down Alt-X");
  MainLoop();
  EXPECT_EQ(CurrentEntry, 2);
  con().Keys("Enter Enter Ctrl-H Esc");
  MainLoop();
  EXPECT_EQ(MarkedCount, 0);
  EXPECT_EQ(CurrentEntry, 1);
}

// Keys that name no command only redraw the bar.
TEST_F(MainScreenTest, UnmappedKeysDoNothing) {
  MakeFiles("", 5);
  ShowFolder("D:\\");
  RunLoop("Down F2 Tab 1 Space Insert PgUp {");
  EXPECT_EQ(CurrentEntry, 2);
  EXPECT_EQ(CursorRow, 2);
  EXPECT_EQ(MarkedCount, 0);
}

}  // namespace
