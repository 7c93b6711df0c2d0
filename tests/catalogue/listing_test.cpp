// HP_LISTE.PRN: the lines of each record, all records or the last search.
#include <filesystem>

#include "catalogue/listing.h"
#include "catalogue/listing_lines.h"
#include "stats_fixture.h"

namespace statsfix {
namespace {

class ListingTest : public Test {
 protected:
  // Runs the I command with the key script; the script ends the wait too.
  void List(const std::vector<BibleRecord>& records, const std::string& keys) {
    WriteBible(records);
    OpenBible bible = Open();
    hc().Keys(keys);
    WriteListing(bible);
    // Zero only says that the script has handed out its keys. The key that ended the wait may
    // still be pending in the console, as KeyAfterTheWaitStaysForTheBrowser shows.
    EXPECT_EQ(hc().KeysLeft(), 0u);
    // The caller goes on using the catalogue, so a normal listing must not close it. A listing
    // that cannot be created is the exception, tested at the end.
    EXPECT_TRUE(bible.F.IsOpen());
  }
  std::string Listing() const { return tmp().Read("HP_LISTE.PRN"); }
};

const std::string kCrLf = "\r\n";
// Two line characters, four digits and 74 more line characters make 2 + 4 + 74 = 80 columns before
// the line end.
std::string Separator(const char* number) { return "\xC4\xC4" + std::string(number) + std::string(74, '\xC4') + kCrLf; }

Spec Game() {
  Spec s;
  s.Name = "JEUX.ASC";
  s.Catalogue = "JEUX";
  s.Author = "AUTEUR1";
  s.Rating = "TB";
  s.Id = "NEW";
  // The explicit length 4 keeps the zero byte in the field; built from the literal alone, the
  // string would stop after ASC.
  s.State = std::string("ASC\0", 4);
  s.Size = 2048;
  s.Date = PackedDate(1994, 7, 14, 11, 16);
  s.Comment = "Jeu de pions pour HP48";
  return s;
}

// Has a rating and an Id but no comment. Such a record gets one short line, without separator,
// (c), rating or Id, so the values set here must not show up in the listing.
Spec Tool() {
  Spec s;
  s.Name = "OUTIL.BIN";
  s.Catalogue = "UTIL";
  s.Author = "AUTEUR2";
  s.Rating = "AB";
  s.Id = "LIB";
  s.State = std::string("BIN\0", 4);
  s.Size = 512;
  s.Date = PackedDate(1994, 3, 5);
  return s;
}

TEST_F(ListingTest, TwoRecordsByteForByte) {
  List({Make(Game()), Make(Tool())}, "Enter Space");
  // The first record has a comment, so it gets the separator, the full line and a comment line of
  // 16 blanks plus 48 columns: 22 characters of text and 26 blanks. The second has none and
  // follows directly in its short form.
  const std::string expected = Separator("0001") +
                               "JEUX.ASC........JEUX             (c) AUTEUR1   [TB] NEW ASC  02048 14/07/94  " + kCrLf +
                               "                Jeu de pions pour HP48                          " + kCrLf +
                               "OUTIL.BIN.......UTIL                 AUTEUR2            BIN  00512 05/03/94  " + kCrLf;
  EXPECT_EQ(Listing(), expected);
}

// Calls ListingText directly, without catalogue or keys. Every case starts from a new Tool(), so a
// Change affects its own case alone, and the number passed is 1, hence Separator("0001") wherever
// a comment is present.
TEST_F(ListingTest, RecordLinesOfEveryKind) {
  struct Case {
    const char* What;
    void (*Change)(Spec&);
    std::string Expected;
  };
  // End of the short line for the cases that leave author, kind, size and date as Tool() sets
  // them.
  const std::string shortTail = "AUTEUR2            BIN  00512 05/03/94  " + kCrLf;
  const std::vector<Case> cases = {
      {"12-character name: 4 full stops", [](Spec& s) { s.Name = "ABCDEFGH.ASC"; },
       "ABCDEFGH.ASC....UTIL                 " + shortTail},
      {"empty name: 16 full stops", [](Spec& s) { s.Name = ""; }, "................UTIL                 " + shortTail},
      {"40000 bytes", [](Spec& s) { s.Size = 40000; },
       "OUTIL.BIN.......UTIL                 AUTEUR2            BIN  40000 05/03/94  " + kCrLf},
      {"123456 bytes: the last five digits", [](Spec& s) { s.Size = 123456; },
       "OUTIL.BIN.......UTIL                 AUTEUR2            BIN  23456 05/03/94  " + kCrLf},
      {"a comment that begins with a blank is no comment", [](Spec& s) { s.Comment = " pas vide"; },
       "OUTIL.BIN.......UTIL                 " + shortTail},
      {"year 2001, month and day with two digits", [](Spec& s) { s.Date = PackedDate(2001, 3, 5); },
       "OUTIL.BIN.......UTIL                 AUTEUR2            BIN  00512 05/03/01  " + kCrLf},
      {"a comment of 60 characters: two comment lines",
       [](Spec& s) { s.Comment = std::string(48, 'a') + std::string(12, 'b'); },
       Separator("0001") + "OUTIL.BIN.......UTIL             (c) AUTEUR2   [AB] LIB BIN  00512 05/03/94  " + kCrLf +
           std::string(16, ' ') + std::string(48, 'a') + kCrLf + std::string(16, ' ') + std::string(12, 'b') +
           std::string(36, ' ') + kCrLf},
      {"a rating B and a character 0, slices 3 and 4 only",
       [](Spec& s) {
         // Length 2 makes the zero byte part of the rating; the expected line shows a blank in its
         // place, [B ].
         s.Rating = std::string("B\0", 2);
         // The comment is cut into slices of 48. Here x and 95 blanks fill slices 1 and 2, third
         // and 43 blanks fill slice 3, and fourth begins slice 4. Slice 2 is all blank and gets no
         // line, so three comment lines are expected.
         s.Comment = "x" + std::string(95, ' ') + "third" + std::string(43, ' ') + "fourth";
       },
       Separator("0001") + "OUTIL.BIN.......UTIL             (c) AUTEUR2   [B ] LIB BIN  00512 05/03/94  " + kCrLf +
           std::string(16, ' ') + "x" + std::string(47, ' ') + kCrLf + std::string(16, ' ') + "third" +
           std::string(43, ' ') + kCrLf + std::string(16, ' ') + "fourth" + std::string(42, ' ') + kCrLf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Spec s = Tool();
    c.Change(s);
    EXPECT_EQ(ListingText(ListingFieldsOf(Make(s)), 1), c.Expected);
  }
  // PadChar is shared by whatever pads text, so building the lines must leave it at 0; a value
  // left behind would show up in later padding.
  EXPECT_EQ(PadChar, 0);
}

TEST_F(ListingTest, SearchResultIsNumberedByItsPosition) {
  Spec a = Game(), b = Tool(), c = Game();
  a.Name = "A.ASC";
  c.Name = "C.ASC";
  b.Comment = "outil";
  // Record numbers count from 1, so 3, 1 means C.ASC first and A.ASC second. The listing numbers
  // them 0001 and 0002 by their place in this list, not by record number.
  HitList = {3, 1};
  // The first Space chooses the search result, the second ends the wait after the listing.
  List({Make(a), Make(b), Make(c)}, "Space Space");
  const std::string text = Listing();
  // rfind with start 0 can match only at the beginning, so this checks that the text starts with
  // the separator.
  ASSERT_EQ(text.rfind(Separator("0001"), 0), 0u);
  size_t second = text.find(Separator("0002"));
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(text.substr(Separator("0001").size(), 5), "C.ASC");
  EXPECT_EQ(text.substr(second + Separator("0002").size(), 5), "A.ASC");
  EXPECT_EQ(text.find("OUTIL"), std::string::npos);
  EXPECT_EQ(HitList, (std::vector<uint32_t>{3, 1})) << "the search result stays";
}

TEST_F(ListingTest, SearchResultBeforeAnySearchIsAnEmptyFile) {
  // HitList is not filled here. The older listing must still be replaced by an empty file, not
  // kept and not deleted.
  tmp().Write("HP_LISTE.PRN", "old listing");
  List({Make(Game())}, "Space Space");
  EXPECT_TRUE(tmp().Exists("HP_LISTE.PRN"));
  EXPECT_EQ(Listing(), "");
}

TEST_F(ListingTest, EscapeWritesNothing) {
  // X stands for no choice and is passed over; Esc then leaves before the file is created.
  List({Make(Game())}, "X Esc");
  EXPECT_FALSE(tmp().Exists("HP_LISTE.PRN"));
}

TEST_F(ListingTest, ScreenShowsTheButtonsAndTheProgress) {
  WriteBible({Make(Game()), Make(Tool())});
  OpenBible bible = Open();
  hc().Keys("Enter");
  // The script runs out at the wait after the listing: the screen is then
  // as the listing left it.
  EXPECT_THROW(WriteListing(bible), console::headless::ScriptExhausted);
  EXPECT_EQ(Win(2, 12, 48), "IMPRESSION : Création du fichier HP_LISTE.PRN...");
  EXPECT_EQ(WinAttr(2, 12), 0x4F);
  // The progress line still holds the last record written: number 0002, and its name filled to 12
  // columns, OUTIL.BIN plus three blanks.
  EXPECT_EQ(Win(14, 13, 18), " fichier n°0002 = ");
  EXPECT_EQ(Win(32, 13, 12), "OUTIL.BIN   ");
  EXPECT_EQ(WinAttr(32, 13), 0x2E);
  EXPECT_EQ(PadChar, 0);
}

TEST_F(ListingTest, ChoiceButtons) {
  WriteBible({Make(Game())});
  OpenBible bible = Open();
  // No keys are queued, so the wait for the choice itself throws and the buttons stay on the
  // screen for the checks.
  EXPECT_THROW(WriteListing(bible), console::headless::ScriptExhausted);
  EXPECT_EQ(Win(2, 12, 10), " ◄─┘ TOUT ");
  // Column 3 is the first character of the key's name, which has its own attribute; column 2 is
  // the blank before it. In the last button, column 36 is the < and column 37 the E of ESC.
  EXPECT_EQ(WinAttr(3, 12), 0x4F);
  EXPECT_EQ(WinAttr(2, 12), 0x4E);
  EXPECT_EQ(Win(14, 12, 19), " <  > LA RECHERCHE ");
  EXPECT_EQ(Win(35, 12, 15), " <ESC> Annuler ");
  EXPECT_EQ(WinAttr(37, 12), 0x4F);
  EXPECT_EQ(WinAttr(36, 12), 0x4E);
}

TEST_F(ListingTest, KeyAfterTheWaitStaysForTheBrowser) {
  // Enter lists all records. Esc ends the wait without being consumed, so the next ReadKey still
  // returns it as 27.
  List({Make(Game())}, "Enter Esc");
  ASSERT_TRUE(console::KeyPressed());
  EXPECT_EQ(console::ReadKey(), 27);
}

TEST_F(ListingTest, ListingThatCannotBeCreatedEndsTheBrowser) {
  // A folder that already has the listing's name makes the creation fail, whatever rights the user
  // running the test has.
  std::filesystem::create_directory(tmp().Path() + "/HP_LISTE.PRN");
  WriteBible({Make(Game())});
  OpenBible bible = Open();
  hc().Keys("Enter Space");
  WriteListing(bible);
  // Unlike the other outcomes, this failure closes the catalogue, which is how a caller can tell
  // that it cannot go on.
  EXPECT_FALSE(bible.F.IsOpen());
  EXPECT_EQ(hc().KeysLeft(), 0u) << "the error panel took the last key";
}

}  // namespace
}  // namespace statsfix
