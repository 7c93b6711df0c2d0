/*
 * Plays the catalogue update from the keyboard against a real folder tree and checks the lines it
 * prints and the bytes it leaves. An update scans the tree, pairs each file with a record of the
 * same name and folder, appends the files left without one and, if asked, lists the records left
 * without a file. Files and catalogue must be in place before Run; many tests run twice, the first
 * time only to create the catalogue. A script answers the first question, the second question and
 * the final wait in that order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "catalogue/commands.h"
#include "record_fixture.h"
#include "screen/command_key.h"
#include "base/cp437.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Lines() and Count() concern the latest run, so a test must take what it needs from them before
// it calls Run again.
class UpdateTest : public CatalogueTest {
 protected:
  // One Alt M with a fresh keyboard (the key ending the previous run's final
  // wait is the main loop's).
  void Run(const std::string& keys) {
    // A key left in the buffer would be read by the first question, which could then be asked once
    // too often and upset the counts.
    console::FlushKeyboard();
    hc().Keys(keys);
    UpdateBible();
  }
  // The lines after the tree: from the scan total on.
  std::vector<std::string> Dialogue() const {
    auto lines = Lines();
    // With no total line the search gives end() and the result is empty, so the tests check the
    // size or use at() before they pick a line.
    auto it = std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind(" Total des fichiers", 0) == 0; });
    return std::vector<std::string>(it, lines.end());
  }
  int Count(const std::string& line) const {
    auto lines = Lines();
    // Whole lines are compared, so leading blanks and the padding of numbers must match as well.
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  // Expected dates come from the host file itself, packed as the record holds them, so the tests
  // do not depend on when they run.
  uint32_t HostDate(const std::string& relative) const {
    struct stat st {};
    stat((tmp().Path() + "/HP48/" + relative).c_str(), &st);
    return dos::PackTime(st.st_mtime);
  }
  std::string Bible() const { return tmp().Read("VORLANE/" + BibleHostName()); }
  // B.ASC has 28 bytes, 20 for the header line and 8 for the program; with 300 and 2048 the total
  // is 2376, shown as 2 Ko. NOTE.TXT is there to be passed over: it is neither counted nor
  // recorded.
  void ThreeFiles() {
    HpFile("B.ASC", "%%HP: T(3)A(R)F(.);\n\\<< \\>>\n");
    HpFile("JEUX/X.BIN", BinObject(2048));
    HpFile("JEUX/LIB.LIB", BinObject(300, true));
    HpFile("JEUX/NOTE.TXT", "not an object");
  }
};

// Compares every byte of the record, so the filler after a field's text counts as much as the
// text.
bool Same(const BibleRecord& a, const BibleRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(UpdateTest, FirstUpdateCreatesTheCatalogueInScanOrder) {
  ThreeFiles();
  Run("O O F1");
  std::vector<std::string> want = {
      "",
      "        ╔══════════════════╗",
      "        ║ ░▒▓ RU Zedov ▓▒░ ║█",
      "        ╟──────────────────╢█",
      "        ║  ->  Analyse C:  ║█",
      "        ╚══════════════════╝█",
      "         ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀",
      "",
      "HP48                      1        0 Ko",
      "└──JEUX                   2        2 Ko",
      "",
      " Total des fichiers :     3        2 Ko",
      "",
      "  Mise à jour de la Bible HP ? (O/N)",
      "  -> MAJ de la Bible HP ...",
      "  -> Création de la BIBLE.",
      "       Fichier n°   3",
      "  -> Ajout de 3 fichiers",
      "  Chercher les fichiers MANQUANTS ? (O/N)",
      "  -> Fichiers non retrouvés sur DISQUE :",
      "  -> 3 fichiers dans la Bible.",
  };
  EXPECT_EQ(Lines(), want);
  EXPECT_EQ(hc().AttrAt(kLeft, 12), 0x2E);

  auto stored = StoredRecords();
  ASSERT_EQ(stored.size(), 3u);
  // A file at the root takes the root's own name, HP48, as its catalogue, and comes before those
  // of the folder below.
  EXPECT_TRUE(Same(stored[0], MadeRecord("B.ASC", "HP48", "NEW", "ASC", 28, HostDate("B.ASC"))));
  EXPECT_TRUE(Same(stored[1], MadeRecord("LIB.LIB", "JEUX", "LIB", "BIN", 300, HostDate("JEUX/LIB.LIB"))));
  EXPECT_TRUE(Same(stored[2], MadeRecord("X.BIN", "JEUX", "NEW", "BIN", 2048, HostDate("JEUX/X.BIN"))));
  // The file is the records alone, 244 bytes each and no header: 732 bytes for three.
  EXPECT_EQ(Bible().size(), 3u * 244);
  EXPECT_FALSE(ScanListExists());
  // The key that ended the final wait is the main loop's next command.
  EXPECT_EQ(ReadCommandKey(), command::Help);
}

TEST_F(UpdateTest, SecondUpdateOverTheSameTreeAddsNothing) {
  ThreeFiles();
  Run("O N Enter");
  std::string before = Bible();
  Run("O O Enter");
  std::vector<std::string> want = {
      " Total des fichiers :     3        2 Ko",
      "",
      "  Mise à jour de la Bible HP ? (O/N)",
      "  -> MAJ de la Bible HP ...",
      "  -> Nb de fichiers ds la Bible : 3",
      "  Recherche fichier 3/3 = X.BIN",
      "  -> Ajout de 0 fichiers",
      "  Chercher les fichiers MANQUANTS ? (O/N)",
      "  -> Fichiers non retrouvés sur DISQUE :",
      "  -> 3 fichiers dans la Bible.",
  };
  EXPECT_EQ(Dialogue(), want);
  EXPECT_EQ(Bible(), before);
  EXPECT_FALSE(ScanListExists());
}

TEST_F(UpdateTest, SameNameInTwoFoldersOfTheSameName) {
  // Both files have the same key, X.ASC in JEUX, since the folders above JEUX play no part in it.
  // A record must therefore answer for one file only; if it could match twice, the second file
  // would not be appended further down.
  HpFile("A/JEUX/X.ASC", "%%HP: T(3)A(R)F(.);\n1\n");
  HpFile("B/JEUX/X.ASC", "%%HP: T(3)A(R)F(.);\n22\n");
  Run("O N Enter");
  ASSERT_EQ(StoredRecords().size(), 2u);
  Run("O O Enter");
  EXPECT_EQ(StoredRecords().size(), 2u) << "two records match the two files";
  EXPECT_EQ(Count("  -> Ajout de 0 fichiers"), 1);

  // With only one such record the second file is appended.
  std::string one = Bible().substr(0, 244);
  tmp().Write("VORLANE/" + BibleHostName(), one);
  Run("O O Enter");
  auto stored = StoredRecords();
  ASSERT_EQ(stored.size(), 2u);
  // The header line has 20 bytes, and "22" with its line end makes 23, against 22 for the file of
  // A, so the size tells which one was added.
  EXPECT_EQ(int32_t{stored[1].Size}, 23) << "the file of B is the one appended";
  EXPECT_EQ(Count("  -> Ajout de 1 fichiers"), 1);
  // The heading stands directly before the closing total, so no record is listed as missing.
  EXPECT_EQ(Dialogue().at(Dialogue().size() - 2), "  -> Fichiers non retrouvés sur DISQUE :");
}

// Records and files of one name and folder pair in order: the first two
// records with the two files, the third listed missing, wherever the
// records of other names lie between them.
TEST_F(UpdateTest, RecordsOfOneKeyPairWithItsFilesInOrder) {
  HpFile("A/JEUX/X.ASC", "%%HP: T(3)A(R)F(.);\n1\n");
  HpFile("B/JEUX/X.ASC", "%%HP: T(3)A(R)F(.);\n22\n");
  HpFile("B/JEUX/Y.ASC", "%%HP: T(3)A(R)F(.);\n333\n");
  Run("O N Enter");
  auto records = StoredRecords();
  ASSERT_EQ(records.size(), 3u);
  BibleRecord gone = records[2];
  SetFieldText(gone.Name, PadRight("GONE.ASC", 12));
  std::string bytes;
  // Stored order is X, GONE, X, X, Y for two files X and one Y. Records 1 and 3 take the X files
  // and 5 takes Y, which leaves 2 and 4 to be listed.
  for (const BibleRecord* r : {&records[0], &gone, &records[1], &records[0], &records[2]})
    bytes.append(reinterpret_cast<const char*>(r), sizeof *r);
  tmp().Write("VORLANE/" + BibleHostName(), bytes);
  Run("O O Enter");
  EXPECT_EQ(StoredRecords().size(), 5u) << "every file pairs with a record";
  auto d = Dialogue();
  ASSERT_GE(d.size(), 4u);
  EXPECT_EQ(d[d.size() - 4], "  -> Fichiers non retrouvés sur DISQUE :");
  EXPECT_EQ(d[d.size() - 3], "     fiche n°   2 = GONE.ASC     ds JEUX");
  EXPECT_EQ(d[d.size() - 2], "     fiche n°   4 = X.ASC        ds JEUX");

  // One record of the key left: the second file of the key is the new one.
  bytes.resize(sizeof(BibleRecord));
  tmp().Write("VORLANE/" + BibleHostName(), bytes);
  // The record left takes the file of A; the file of B and Y.ASC are then appended in scan order.
  Run("O O Enter");
  auto stored = StoredRecords();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(int32_t{stored[1].Size}, 23) << "the file of B is the one appended";
  EXPECT_EQ(NameOf(stored[2]), "Y.ASC");
}

TEST_F(UpdateTest, MovedFileIsAppendedAndItsOldRecordListedMissing) {
  ThreeFiles();
  Run("O N Enter");
  // The target folder must exist before the rename. The folder is part of the key, so the file
  // counts as new in UTIL, while record 3 stays under JEUX and has no file.
  tmp().Mkdir("HP48/UTIL");
  fs::rename(tmp().Path() + "/HP48/JEUX/X.BIN", tmp().Path() + "/HP48/UTIL/X.BIN");
  Run("O O Enter");
  auto stored = StoredRecords();
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(NameOf(stored[3]), "X.BIN");
  EXPECT_EQ(CatalogueOf(stored[3]), "UTIL");
  auto d = Dialogue();
  ASSERT_GE(d.size(), 4u);
  EXPECT_EQ(d[d.size() - 3], "  -> Fichiers non retrouvés sur DISQUE :");
  EXPECT_EQ(d[d.size() - 2], "     fiche n°   3 = X.BIN        ds JEUX");
  EXPECT_EQ(d[d.size() - 1], "  -> 4 fichiers dans la Bible.");
  EXPECT_EQ(Count("  -> Ajout de 1 fichiers"), 1);
}

TEST_F(UpdateTest, RenamedRecordNoLongerMatchesItsFile) {
  ThreeFiles();
  Run("O N Enter");
  OpenBible bible;
  ASSERT_TRUE(OpenCatalogue(bible));
  // Reading fills the shared CurrentRecord and writing stores it, so the fields are changed
  // between the two calls. Record numbers start at 1: record 1 is stored[0].
  ReadBibleRecord(bible.F, 1);
  SetFieldText(CurrentRecord.Name, PadRight("RENOMME.ASC", 12));
  SetFieldText(CurrentRecord.Author, PadRight("ANA", 8));
  ASSERT_TRUE(WriteBibleRecord(bible.F, 1));
  dos::Close(bible.F);
  Run("O O Enter");
  auto stored = StoredRecords();
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(NameOf(stored[0]), "RENOMME.ASC");
  EXPECT_EQ(TrimRight(FieldText(stored[0].Author)), "ANA") << "existing records keep their fields";
  EXPECT_EQ(NameOf(stored[3]), "B.ASC");
  EXPECT_EQ(Count("     fiche n°   1 = RENOMME.ASC  ds HP48"), 1);
}

// Escape, N and n at the first question end the update at once: the scan
// list is gone and the catalogue is untouched; other keys ask again.
TEST_F(UpdateTest, DecliningTheUpdateChangesNothing) {
  struct Case {
    const char* Keys;
    int Questions;
  };
  ThreeFiles();
  Run("O N Enter");
  const std::string before = Bible();
  // Each key that is no answer brings the question once more: x, Down and Enter repeat it three
  // times before Esc ends it, four in all. Alt-X declines like Esc.
  for (const Case& c : {Case{"Esc", 1}, Case{"N", 1}, Case{"n", 1}, Case{"x Down Enter Esc", 4}, Case{"Alt-X", 1}}) {
    Run(c.Keys);
    EXPECT_EQ(Count("  Mise à jour de la Bible HP ? (O/N)"), c.Questions) << c.Keys;
    EXPECT_EQ(Lines().back(), "  Mise à jour de la Bible HP ? (O/N)") << c.Keys;
    EXPECT_FALSE(ScanListExists()) << c.Keys;
    EXPECT_EQ(Bible(), before) << c.Keys;
    EXPECT_EQ(hc().KeysLeft(), 0u) << c.Keys;
    EXPECT_FALSE(console::KeyPressed()) << c.Keys << ": no final wait";
  }
  // Without a catalogue, declining creates none.
  fs::remove(tmp().Path() + "/VORLANE/" + BibleHostName());
  Run("Esc");
  EXPECT_EQ(BibleHostName(), "");
}

TEST_F(UpdateTest, EscapeAtTheSecondQuestionIsIgnored) {
  ThreeFiles();
  // Esc and x each bring the second question back and N answers it, hence three. Declining the
  // search does not undo the update: the three records are stored.
  Run("O Esc x N Enter");
  EXPECT_EQ(Count("  Chercher les fichiers MANQUANTS ? (O/N)"), 3);
  EXPECT_EQ(Count("  -> Fichiers non retrouvés sur DISQUE :"), 0);
  EXPECT_EQ(Lines().back(), "  -> 3 fichiers dans la Bible.");
  EXPECT_EQ(StoredRecords().size(), 3u);
}

TEST_F(UpdateTest, RecordReadFailureShowsCode12AndGoesOn) {
  ThreeFiles();
  Run("O N Enter");
  SetBibleReadFault(2);
  try {
    // The script holds a single key, so the wait of the panel exhausts it and throws; the text of
    // the exception then shows what the panel said.
    Run("O");
    FAIL() << "no error panel";
  } catch (const console::headless::ScriptExhausted& e) {
    EXPECT_THAT(e.what(), HasSubstr("ACCES impossible ?"));
  }
  AfterEscapedPanel();
  // The key closing the panel is then read by the next question, which asks again.
  Run("O x N Enter");
  // The failed read must not make a file look new: all three still find a record.
  EXPECT_EQ(Count("  -> Ajout de 0 fichiers"), 1) << Transcript();
  EXPECT_EQ(Count("  -> 3 fichiers dans la Bible."), 1);
  EXPECT_FALSE(ScanListExists());
}

TEST_F(UpdateTest, TreeWithoutHpFilesGivesZeroTotals) {
  HpFile("README.TXT", "hello, world");
  Run("O O Enter");
  EXPECT_EQ(Count(" Total des fichiers :     0        0 Ko"), 1);
  EXPECT_EQ(Count("  -> Ajout de 0 fichiers"), 1);
  EXPECT_EQ(Bible(), "") << "an empty catalogue exists now";
  // Empty contents alone would not show that the file exists; finding its name does.
  EXPECT_NE(BibleHostName(), "");
}

TEST_F(UpdateTest, FilesThatCannotBeCreatedShowCode0) {
  ThreeFiles();
  // The scan list: the update ends before the scan.
  tmp().Mkdir("VORLANE/LISTE_HP.$$$");
  Run("x");
  EXPECT_THAT(Transcript(), Not(HasSubstr("Total des fichiers")));
  EXPECT_EQ(BibleHostName(), "");
  // Removed so that the next run gets past the scan and stops at the catalogue instead.
  fs::remove(tmp().Path() + "/VORLANE/LISTE_HP.$$$");

  // The catalogue: the update ends, and takes its scan list away.
  tmp().Mkdir("VORLANE/RU_Zedov");
  try {
    Run("O");
    FAIL() << "no error panel";
  } catch (const console::headless::ScriptExhausted& e) {
    EXPECT_THAT(e.what(), HasSubstr("Protection ECRITURE !"));
  }
  AfterEscapedPanel();
  // O accepts and x closes the panel; the update must then return without a further wait.
  Run("O x");
  EXPECT_EQ(hc().KeysLeft(), 0u);
  EXPECT_FALSE(ScanListExists());
}

// Near 65,535 records the count of the catalogue goes on past it: nine new
// files are appended after the 65,534 records, none of which is written over.
TEST_F(UpdateTest, AppendingPast65535RecordsKeepsEveryRecord) {
  std::string old;
  old.reserve(65534u * sizeof(BibleRecord));
  for (uint32_t n = 1; n <= 65534; ++n) {
    BibleRecord r = MadeRecord("OLD.BIN", "GONE");
    // The size numbers records that are otherwise alike, so one old record written over another
    // would show.
    r.Size = static_cast<int32_t>(n);
    old.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  tmp().Write("VORLANE/RU_Zedov", old);
  for (int i = 1; i <= 9; ++i) HpFile("NEW" + std::to_string(i) + ".BIN", BinObject(20));
  // N avoids a list of 65,534 records without a file.
  Run("O N Enter");
  EXPECT_EQ(Count("  -> Ajout de 9 fichiers"), 1);
  // 65,534 and 9 make 65,543, more than 16 bits hold; a count that wrapped would send the later
  // files to the start of the catalogue.
  EXPECT_EQ(Count("  -> 65543 fichiers dans la Bible."), 1);
  const std::string now = Bible();
  ASSERT_EQ(now.size(), 65543u * sizeof(BibleRecord));
  // A plain truth test keeps a failure from printing two texts of about 16 million bytes.
  EXPECT_TRUE(now.compare(0, old.size(), old) == 0) << "an old record was written over";
  auto stored = StoredRecords();
  EXPECT_EQ(NameOf(stored[65534]), "NEW1.BIN");
  EXPECT_EQ(NameOf(stored[65542]), "NEW9.BIN");
}

TEST_F(UpdateTest, CatalogueThatCannotBeWrittenIsLeftAsItIs) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  ThreeFiles();
  Run("O N Enter");
  const std::string before = Bible();
  // Gives the update something to append; without it, unchanged bytes would prove nothing.
  HpFile("NEW.BIN", BinObject(20));
  chmod((tmp().Path() + "/VORLANE/" + BibleHostName()).c_str(), 0444);
  Run("O x");
  EXPECT_EQ(Bible(), before);
  // A catalogue that is there but read-only must not be taken for a missing one and created anew.
  EXPECT_EQ(Count("  -> Création de la BIBLE."), 0);
  EXPECT_EQ(hc().KeysLeft(), 0u);
}

}  // namespace
