// E and S of the catalogue browser: editing the record shown and saving it,
// deleting it.
#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "no_room_fixture.h"

namespace {

std::vector<BibleRecord> Three() {
  return {Named("ONE.ASC", "AUTEUR1", "TB", "premier"), Named("TWO.BIN", "AUTEUR2", "B"),
          Named("THREE.ASC", "AUT", "E!", "troisieme")};
}

TEST_F(EditorTest, EnterSavesExactlyTheEditedRecord) {
  WriteBible(Three());
  // Up selects record 2 and e starts in Name, two fields above Author. The first Esc leaves the
  // fields, Enter saves, and the last Esc ends the browser.
  Run("Up e Down Down NEWAUTH Esc Enter Esc");
  BibleRecord expected = Three()[1];
  // The literal has 7 letters, so the length 8 takes in its closing NUL: fields are stored padded
  // with NULs to their full width. The record occupies bytes 244 to 487, and its neighbours must
  // not change.
  SetFieldText(expected.Author, std::string("NEWAUTH\0", 8));
  std::string bytes = BibleBytes();
  ASSERT_EQ(bytes.size(), 3u * 244);
  EXPECT_EQ(bytes.substr(244, 244), Bytes(expected));
  EXPECT_EQ(bytes.substr(0, 244), Bytes(Three()[0]));
  EXPECT_EQ(bytes.substr(488), Bytes(Three()[2]));
}

TEST_F(EditorTest, EveryFieldIsSavedAtItsFullWidth) {
  WriteBible(Three());
  // Name, Catalogue (upper case not forced), Author, Rating, Id, State, then
  // the four comment lines; Enter in a field keeps editing the same field.
  Run("e N.ASC Down cat Down A Down X Down LIB Down BIN Down c1 Enter Home Z Down c2 Down c3 Down c4 Esc Enter Esc");
  BibleRecord r = Stored()[0];
  EXPECT_EQ(FieldText(r.Name), std::string("N.ASC\0\0\0\0\0\0\0", 12));
  EXPECT_EQ(FieldText(r.Catalogue), std::string("cat\0\0\0\0\0", 8));
  EXPECT_EQ(FieldText(r.Author), std::string("A\0\0\0\0\0\0\0", 8));
  EXPECT_EQ(FieldText(r.Rating), std::string("X\0", 2));
  EXPECT_EQ(FieldText(r.Id), "LIB");
  EXPECT_EQ(FieldText(r.State), std::string("BIN\0", 4));
  std::string comment = FieldText(r.Comment);
  ASSERT_EQ(comment.size(), 192u);
  EXPECT_EQ(comment.substr(0, 2), "Z1");
  EXPECT_EQ(comment.substr(48, 2), "c2");
  EXPECT_EQ(comment.substr(96, 2), "c3");
  EXPECT_EQ(comment.substr(144, 2), "c4");
  EXPECT_EQ(comment.substr(2, 46), std::string(46, '\0'));
}

TEST_F(EditorTest, UpOnTheFirstFieldGoesToCommentLine4AndDownOnTheLastToName) {
  WriteBible(Three());
  // The fields form a ring: Up from Name reaches the last comment line, and Down from there
  // returns to Name. The first character typed in a field replaces its old text, so ONE.ASC
  // becomes QQ and not QQE.ASC.
  Run("e Up ZZZ Down QQ Esc Enter Esc");
  BibleRecord r = Stored()[0];
  EXPECT_EQ(FieldText(r.Comment).substr(144, 4), std::string("ZZZ\0", 4));
  EXPECT_EQ(NameOf(r), "QQ");
}

TEST_F(EditorTest, EscapeLeavesTheFileAndShowsTheStoredValues) {
  WriteBible(Three());
  const std::string before = BibleBytes();
  // Both changed fields are given up: the first Esc ends typing, the second cancels in place of
  // Enter, and the third ends the browser.
  Run("e Down Down XYZ Up Up Q Esc Esc Esc");
  EXPECT_EQ(BibleBytes(), before);
  EXPECT_EQ(Win(11, 1, 12), "ONE.ASC     ");
  EXPECT_EQ(Win(13, 3, 8), "AUTEUR1 ");
  EXPECT_EQ(Win(2, 12, 8), " Editer ");
  EXPECT_EQ(WinAttr(2, 12), 0x4E);
}

TEST_F(EditorTest, EditingShowsItsButtons) {
  WriteBible(Three());
  hc().Keys("e");
  EXPECT_THROW(EditBible(), console::headless::ScriptExhausted);
  // 0xCF is the 0x4F of a button letter with the top bit set, which marks Editer while the fields
  // are open.
  EXPECT_EQ(WinAttr(2, 12), 0xCF);
  EXPECT_TRUE(console::CursorVisible());
  EXPECT_EQ(WinAttr(11, 1), 0x70);
  Start(25);
  WriteBible(Three());
  // One Esc more brings up the choice between saving and cancelling, which hides the cursor again.
  hc().Keys("e Esc");
  EXPECT_THROW(EditBible(), console::headless::ScriptExhausted);
  EXPECT_EQ(Win(1, 12, 45), "      ◄─┘ Sauver ▄            <ESC> Annuler ▄");
  EXPECT_EQ(WinAttr(7, 12), 0x4F);
  EXPECT_EQ(WinAttr(6, 12), 0x4E);
  EXPECT_EQ(WinAttr(31, 12), 0x4F);
  EXPECT_FALSE(console::CursorVisible());
}

TEST_F(EditorTest, ASaveThatCannotBeWrittenShowsCode0AndEndsTheBrowser) {
  WriteBible(Three());
  const std::string before = BibleBytes();
  // A limit of 0 lets no byte be written. EditBible is called directly because Run would report
  // the Space left over as an unread key.
  dos::SetWriteLimit(0);
  hc().Keys("e X Esc Enter");
  hc().Keys("Space");  // closes the error panel; the browser has ended
  EditBible();
  dos::SetWriteLimit(-1);
  EXPECT_EQ(BibleBytes(), before);
  EXPECT_TRUE(console::KeyPressed());  // the panel's key stays for the next reader
}

struct DeleteCase {
  const char* What;
  const char* Keys;
  std::vector<std::string> Left;
  const char* Counter;  // after the deletion, "" when the browser ended
};

TEST_F(EditorTest, DeletesTheRecordShown) {
  // The record after the deleted one takes its number, so deleting 2 of 3 shows 0002/0002. Only
  // when the last one goes does the number drop, from 3 to 2.
  const DeleteCase cases[] = {
      {"the first", "s Enter Esc", {"TWO.BIN", "THREE.ASC"}, "0001/0002"},
      {"one in the middle", "Up s Enter Esc", {"ONE.ASC", "THREE.ASC"}, "0002/0002"},
      {"the last leaves the browser on the new last", "End s Enter Esc", {"ONE.ASC", "TWO.BIN"}, "0002/0002"},
      {"Escape deletes nothing", "Up s Esc Esc", {"ONE.ASC", "TWO.BIN", "THREE.ASC"}, "0002/0003"},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.What);
    Start(25);
    WriteBible(Three());
    Run(c.Keys);
    EXPECT_EQ(StoredNames(), c.Left);
    EXPECT_EQ(Counter(), c.Counter);
    EXPECT_FALSE(tmp().Exists("RU_Zedov.$$$"));
  }
}

TEST_F(EditorTest, DeletingTheOnlyRecordEndsTheBrowser) {
  WriteBible({Named("ONLY.ASC")});
  // The script has no Esc: with no record left the browser must end by itself.
  Run("s Enter");
  EXPECT_EQ(BibleBytes(), "");
}

TEST_F(EditorTest, ADeletionThatRunsOutOfDiskLosesNothing) {
  WriteBible(Three());
  const std::string before = BibleBytes();
  // The two records that stay need 488 bytes. 300 are enough for one of them and 56 bytes of the
  // other, so the rebuild breaks off in the middle of a record.
  dos::SetWriteLimit(300);
  hc().Keys("s Enter Space");
  EditBible();
  dos::SetWriteLimit(-1);
  EXPECT_EQ(BibleBytes(), before);
  EXPECT_TRUE(console::KeyPressed());
}

TEST_F(EditorTest, ADeletionWithoutItsWorkFileShowsCode0OnceAndEndsTheBrowser) {
  WriteBible(Three());
  const std::string before = BibleBytes();
  // With no inodes left a new file cannot be created, so this deletion fails at its work file and
  // not during the copying, as the write limit makes it do.
  auto small = CatalogueWithNoRoomBesideIt(tmp().Path() + "/RU_Zedov");
  if (!small) GTEST_SKIP() << "no small file system to run out of inodes";
  hc().Keys("s Enter Space");  // a second panel would wait for a key of its own
  EditBible();
  EXPECT_EQ(BibleBytes(), before);
  EXPECT_TRUE(console::KeyPressed());
}

}  // namespace
