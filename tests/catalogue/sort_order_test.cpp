// The sort menu and the orders it gives.
#include <algorithm>

#include "catalogue/sort.h"
#include "stats_fixture.h"

namespace statsfix {
namespace {

// Each call of SortWith builds its own catalogue file and plays a key script through the headless
// console, so a test states only its records, its keys and the order it expects.
class SortOrderTest : public Test {
 protected:
  // Runs the T command on the records with the key script (which must also
  // end the wait after the sort, when one runs).
  std::vector<std::string> SortWith(const std::vector<BibleRecord>& records, const std::string& keys) {
    // The file must exist before Open(), which also sets RecordCount, and the keys must be queued
    // before SortCatalogue, since a wait that finds the script empty throws ScriptExhausted
    // instead of returning.
    WriteBible(records);
    OpenBible bible = Open();
    hc().Keys(keys);
    SortCatalogue(bible);
    EXPECT_EQ(hc().KeysLeft(), 0u);
    EXPECT_TRUE(bible.F.IsOpen());
    return StoredNames();
  }
};

// change is a plain function pointer, so the lambdas passed here cannot capture anything. It runs
// after the name is set and before Make, and can override any field of the Spec.
BibleRecord R(const std::string& name, void (*change)(Spec&) = nullptr) {
  Spec s;
  s.Name = name;
  if (change) change(s);
  return Make(s);
}

struct OrderCase {
  const char* What;
  const char* Keys;
  std::vector<BibleRecord> Records;
  std::vector<std::string> Expected;
};

TEST_F(SortOrderTest, ChosenFieldsGiveTheirOrder) {
  // The records of each case are given out of the expected order, so a sort that did nothing would
  // fail. As left-aligned text "10000" comes before "900"; lined up on the right, 900 comes first.
  // In the first case byte 0 is below the full stop (2Eh), which is below C (43h).
  const std::vector<OrderCase> cases = {
      {"name: padding 0 sorts before the full stop",
       "N Enter Space",
       {R("ABC.ASC"), R("AB.ASC"), R("AB")},
       {"AB", "AB.ASC", "ABC.ASC"}},
      {"date then name",
       "D N Enter Space",
       {R("B", [](Spec& s) { s.Date = PackedDate(1994, 7, 14, 11, 16); }),
        R("C", [](Spec& s) { s.Date = PackedDate(1993, 12, 31); }),
        R("A", [](Spec& s) { s.Date = PackedDate(1994, 7, 14, 8, 0); }),
        R("D", [](Spec& s) { s.Date = PackedDate(1994, 2, 1); })},
       {"C", "D", "A", "B"}},
      {"size, right-aligned",
       "T Enter Space",
       {R("BIG", [](Spec& s) { s.Size = 10000; }), R("SMALL", [](Spec& s) { s.Size = 900; })},
       {"SMALL", "BIG"}},
      {"Id: LIB before NEW", "I Enter Space", {R("N1"), R("L1", [](Spec& s) { s.Id = "LIB"; })}, {"L1", "N1"}},
      {"state: ASC before BIN",
       "E Enter Space",
       {R("X", [](Spec& s) { s.State = std::string("BIN\0", 4); }), R("Y")},
       {"Y", "X"}},
      {"lower-case letters choose too", "n Enter Space", {R("B"), R("A")}, {"A", "B"}},
      {"PgUp gives its scan code 49h, read as I",
       "PgUp Enter Space",
       {R("N1"), R("L1", [](Spec& s) { s.Id = "LIB"; })},
       {"L1", "N1"}},
      {"rating then name (End is O by its scan code)",
       "End N Enter Space",
       {R("A", [](Spec& s) { s.Rating = "TB"; }), R("B", [](Spec& s) { s.Rating = "AB"; }), R("C")},
       {"C", "B", "A"}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Clears the field numbers left by the case before, through ResetSortState; an earlier choice
    // would otherwise still count in the next order.
    Start(25);
    EXPECT_EQ(SortWith(c.Records, c.Keys), c.Expected);
  }
}

TEST_F(SortOrderTest, ChoosingAFieldAgainGivesItTheNextNumber) {
  EXPECT_EQ(SortWith({R("B"), R("A")}, "N N Enter Space"), (std::vector<std::string>{"A", "B"}));
  // The second N replaces the 1 by a 2, so no field holds 1 when the sort starts, and the order
  // must still be by name.
  EXPECT_EQ(SortOrder[kSortName], 2);
  for (int f = 1; f < kSortFields; ++f) {
    EXPECT_EQ(SortOrder[f], 0);
  }
}

TEST_F(SortOrderTest, SevenChoicesStartTheSortWithoutEnter) {
  // No Enter: the seventh letter starts the sort; Space ends the wait.
  EXPECT_EQ(SortWith({R("B"), R("A")}, "N C A T D O I Space"), (std::vector<std::string>{"A", "B"}));
  // SortOrder is indexed by field and holds that field's place among the choices, 0 for none: T
  // came fourth and O sixth.
  EXPECT_EQ(SortOrder[kSortName], 1);
  EXPECT_EQ(SortOrder[kSortCatalogue], 2);
  EXPECT_EQ(SortOrder[kSortAuthor], 3);
  EXPECT_EQ(SortOrder[kSortSize], 4);
  EXPECT_EQ(SortOrder[kSortDate], 5);
  EXPECT_EQ(SortOrder[kSortRating], 6);
  EXPECT_EQ(SortOrder[kSortId], 7);
  EXPECT_EQ(SortOrder[kSortState], 0);  // an eighth field cannot be chosen
}

TEST_F(SortOrderTest, EscapeOrEnterWithoutChoiceLeaveTheFileAlone) {
  // X and 1 choose no field, so the last script reaches Enter with nothing chosen.
  for (const char* keys : {"Esc", "N Esc", "Enter", "X 1 Enter"}) {
    SCOPED_TRACE(keys);
    Start(25);
    WriteBible({R("B"), R("A")});
    const std::string before = BibleBytes();
    OpenBible bible = Open();
    hc().Keys(keys);
    // Drops earlier events, so that Bells() counts only the tones of the command.
    hc().ClearEvents();
    SortCatalogue(bible);
    EXPECT_EQ(BibleBytes(), before);
    EXPECT_EQ(hc().Bells(), 0) << "no end-of-sort tone";
    EXPECT_EQ(WinRow(2), std::string(51, ' ')) << "the window is cleared";
    EXPECT_FALSE(tmp().Exists("RU_Zedov.$$$"));
  }
}

TEST_F(SortOrderTest, MenuShowsTheDigitsOfTheChoices) {
  WriteBible({R("A")});
  OpenBible bible = Open();
  // Stop inside the menu: the script runs out while it waits for a key.
  hc().Keys("D N");
  EXPECT_THROW(SortCatalogue(bible), console::headless::ScriptExhausted);
  EXPECT_EQ(Win(4, 2, 34), "-> Choisissez l'ordre des Champs :");
  EXPECT_EQ(Win(4, 4, 9), " <2> Nom ");
  EXPECT_EQ(Win(20, 4, 15), " <0> Catalogue ");
  EXPECT_EQ(Win(37, 6, 10), " <1> Date ");
  EXPECT_EQ(Win(4, 8, 10), " <0> Note ");
  EXPECT_EQ(Win(20, 8, 8), " <0> Id ");
  EXPECT_EQ(Win(37, 8, 10), " <0> Etat ");
  // The text starts in column 4 with a blank, then <2> and a blank, which puts the N in column 9.
  EXPECT_EQ(WinAttr(9, 4), 0x4F);   // hot N
  EXPECT_EQ(WinAttr(10, 8), 0x4F);  // hot o of Note
  EXPECT_EQ(WinChar(10, 8), 'o');
  EXPECT_EQ(WinAttr(5, 4), 0x4E);
  EXPECT_EQ(Win(6, 12, 11), " ◄─┘ TRIER ");  // row 13 on the compact layout
  EXPECT_EQ(Win(30, 12, 15), " <ESC> Annuler ");
  EXPECT_EQ(WinAttr(31, 12), 0x4F);
}

TEST_F(SortOrderTest, EqualKeysKeepEveryRecord) {
  std::vector<BibleRecord> records;
  // The 200 records share seven names, so 28 or 29 of them tie on each.
  for (int i = 0; i < 200; ++i) {
    Spec s;
    s.Name = "F" + std::to_string(i % 7);
    s.Size = i;  // tells the records apart
    records.push_back(Make(s));
  }
  WriteBible(records);
  OpenBible bible = Open();
  hc().Keys("N Enter Space");
  SortCatalogue(bible);
  std::vector<BibleRecord> after = Stored();
  ASSERT_EQ(after.size(), records.size());
  std::vector<int32_t> sizes;
  for (size_t i = 0; i < after.size(); ++i) {
    const int32_t size = after[i].Size;
    sizes.push_back(size);
    if (i > 0) {
      EXPECT_LE(TrimmedName(after[i - 1]), TrimmedName(after[i]));
    }
  }
  // Sorted, the sizes must be exactly 0 to 199, which shows that no record was lost or stored
  // twice. The order among equal names is left open.
  std::sort(sizes.begin(), sizes.end());
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(sizes[i], i);
  }
}

}  // namespace
}  // namespace statsfix
