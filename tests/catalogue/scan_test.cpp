/*
 * Checks how HP48 files are recognised by their first bytes, and how a folder walk stores them in
 * the scan list and draws the tree. ScanFolder works on shared state: it appends entries to the
 * open ScanList, adds to ScanCount and ScanBytes, and sets ScanFailed when the list cannot be
 * written. The list must therefore be created before a walk and closed before its bytes are read.
 * Tests build a tree on the temporary drive, walk it, and compare the entries, the totals and the
 * lines in the work area.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "record_fixture.h"
#include "base/cp437.h"

namespace fs = std::filesystem;

namespace {

class ScanTest : public CatalogueTest {
 protected:
  // Walks C:\HP48 into a fresh scan list; returns the entries written.
  std::vector<ScanEntry> Walk(const std::string& start = "C:\\HP48") {
    // The list lies in the start folder, outside C:\HP48, so a walk of the default tree does not
    // meet its own list.
    EXPECT_EQ(dos::Create(ScanList, AppSettings.StartFolder + "\\LISTE_HP.$$$", kScanEntrySize), dos::Ok);
    ScanFolder(start, 0, ScanCounters{});
    // Closed before the bytes are read from the host side, so that the file is complete.
    dos::Close(ScanList);
    std::string bytes = tmp().Read("VORLANE/LISTE_HP.$$$");
    std::vector<ScanEntry> out(bytes.size() / sizeof(ScanEntry));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(ScanEntry));
    // A remainder would mean that an entry was cut, which the division above would silently drop.
    EXPECT_EQ(bytes.size() % sizeof(ScanEntry), 0u);
    return out;
  }
  // Joins the entries in stored order, so one comparison checks which files were found and also
  // their order.
  static std::string Names(const std::vector<ScanEntry>& entries) {
    std::string s;
    for (const ScanEntry& e : entries) s += FieldText(e.Path) + "\\" + FieldText(e.Name) + " ";
    return s;
  }
};

// One content to examine, with the kind and the library flag it must give.
struct RecognitionCase {
  const char* What;
  std::string Bytes;
  HpKind Kind;
  uint8_t Library;
};

// The rule behind the table: at least 10 bytes, beginning exactly with HPHP (binary) or %%HP
// (ASCII), capitals required and nothing before them. In both library cases the @+ stands at
// offsets 8 and 9, the last of those 10 bytes.
TEST_F(ScanTest, RecognitionTable) {
  const RecognitionCase cases[] = {
      {"10 bytes HPHP", "HPHP48-E\x9d-", HpKind::Binary, 0},
      {"9 bytes %%HP", "%%HP: T(3", HpKind::None, 0},
      {"9 bytes HPHP", "HPHP48-E\x9d", HpKind::None, 0},
      {"small hphp", "hphp48-r@+xyz", HpKind::None, 0},
      {"small %%hp", "%%hp: T(3)A(D)F(.);", HpKind::None, 0},
      {"binary library", "HPHP49-X@+\x01\x02\x03", HpKind::Binary, 1},
      {"ASCII with @+", "%%HP: T(@+)A(D)F(.);", HpKind::Ascii, 1},
      {"ASCII file", "%%HP: T(3)A(D)F(.);\n<< >>", HpKind::Ascii, 0},
      {"@ alone", "HPHP48-W@-xx", HpKind::Binary, 0},
      {"space before", " %%HP: T(3)A(D)", HpKind::None, 0},
      {"empty", "", HpKind::None, 0},
  };
  for (const RecognitionCase& c : cases) {
    // The same file is overwritten for each case, so nothing but its content can change the
    // result.
    tmp().Write("HP48/CASE.BIN", c.Bytes);
    HpHeader h = ExamineFile("C:\\HP48\\CASE.BIN");
    EXPECT_EQ(h.Kind, c.Kind) << c.What;
    EXPECT_EQ(h.IsLibrary, c.Library) << c.What;
  }
  EXPECT_EQ(ExamineFile("C:\\HP48\\MISSING.BIN").Kind, HpKind::None) << "a file that does not open";
}

TEST_F(ScanTest, ReadOnlyFileIsRecognisedAndUnreadableFileSkipped) {
  HpFile("RO.BIN", BinObject(20));
  HpFile("NOREAD.BIN", BinObject(20));
  HpFile("LAST.BIN", BinObject(30));
  chmod((tmp().Path() + "/HP48/RO.BIN").c_str(), 0444);
  chmod((tmp().Path() + "/HP48/NOREAD.BIN").c_str(), 0000);
  // Permission bits do not stop root, so the unreadable file is listed in that case. For other
  // users it is left out without a panel: no key is queued, and a wait would have thrown.
  bool root = geteuid() == 0;  // root opens anything
  auto entries = Walk();
  EXPECT_EQ(Names(entries), root ? "C:\\HP48\\LAST.BIN C:\\HP48\\NOREAD.BIN C:\\HP48\\RO.BIN "
                                 : "C:\\HP48\\LAST.BIN C:\\HP48\\RO.BIN ");
}

// The real HP48 objects: every file of the sample tree is recognised as its
// first bytes say, libraries included, and near-misses are left out.
TEST_F(ScanTest, SampleTreeIsRecognisedAsItsHeadersSay) {
  fs::path corpus = fs::path(VORLANE_SOURCE_DIR) / "tests/fixtures/hp48";
  if (!fs::exists(corpus)) GTEST_SKIP() << "no sample tree";
  fs::copy(corpus, fs::path(tmp().Path()) / "HP48", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  auto entries = Walk();
  std::map<std::string, std::string> got;  // name -> kind and library flag
  // The key is the last folder of the path and the file name, so C:\HP48\JEUX with RISK.OBJ
  // becomes JEUX/RISK.OBJ. Comparing whole maps also catches files that should have been left out.
  for (const ScanEntry& e : entries)
    got[FileNameOfPath(FieldText(e.Path)) + "/" + FieldText(e.Name)] = FieldText(e.Kind) + (e.IsLibrary ? "+LIB" : "");
  const std::map<std::string, std::string> want = {
      {"JEUX/RISK.OBJ", "BIN"}, {"JEUX/SUMR.OBJ", "BIN"},      {"MATH/LISSA.OBJ", "BIN"},
      {"MATH/MATH.OBJ", "BIN"}, {"UTIL/ENC1.G48", "ASC"},      {"UTIL/ENC2.G48", "ASC"},
      {"UTIL/ROUND", "ASC"},    {"UTIL/TEA48.LIB", "BIN+LIB"}, {"UTIL/TEA49.LIB", "BIN+LIB"},
  };
  EXPECT_EQ(got, want);
  // Summed in 64 bits from the stored entries, to check the walk's running totals independently.
  int64_t sum = 0;
  for (const ScanEntry& e : entries) sum += e.Size;
  EXPECT_EQ(ScanCount, entries.size());
  EXPECT_EQ(ScanBytes, sum);
}

// The hand-made edge cases of the sample set: under 10 bytes is never an
// HP48 file, whatever it begins with.
TEST_F(ScanTest, SyntheticEdgeCasesAreRecognisedByTheRule) {
  fs::path dir = fs::path(VORLANE_SOURCE_DIR) / "tests/fixtures/synthetic";
  if (!fs::exists(dir)) GTEST_SKIP() << "no synthetic samples";
  const std::map<std::string, std::pair<HpKind, uint8_t>> want = {
      {"HDR10PRG.BIN", {HpKind::Binary, 0}}, {"HDR10LIB.BIN", {HpKind::Binary, 1}}, {"DIR10.BIN", {HpKind::Binary, 0}},
      {"HDR8.BIN", {HpKind::None, 0}},       {"HPHP4.BIN", {HpKind::None, 0}},      {"HPH3.BIN", {HpKind::None, 0}},
      {"HP49LIB.BIN", {HpKind::Binary, 1}},  {"LOWBIN.BIN", {HpKind::None, 0}},     {"HP39BIN.BIN", {HpKind::None, 0}},
      {"ASC9.TXT", {HpKind::None, 0}},       {"ASC4.TXT", {HpKind::None, 0}},       {"ASCAT.TXT", {HpKind::Ascii, 1}},
      {"LOWASC.TXT", {HpKind::None, 0}},     {"BOMASC.TXT", {HpKind::None, 0}},     {"SPCASC.TXT", {HpKind::None, 0}},
      {"EMPTY.DAT", {HpKind::None, 0}},
  };
  for (const auto& [name, expected] : want) {
    // Names the sample that is missing; the copy below would otherwise end the test with an
    // exception.
    ASSERT_TRUE(fs::exists(dir / name)) << name;
    fs::copy_file(dir / name, fs::path(tmp().Path()) / "HP48" / name);
    HpHeader h = ExamineFile("C:\\HP48\\" + name);
    EXPECT_EQ(h.Kind, expected.first) << name;
    EXPECT_EQ(h.IsLibrary, expected.second) << name;
  }
}

TEST_F(ScanTest, EntriesAreByteExactAndInWalkOrder) {
  HpFile("B.ASC", "%%HP: T(3)A(R)F(.);\n");
  HpFile("A.LIB", BinObject(40, true));
  HpFile("SUB/C.BIN", BinObject(12));
  // Has no HP48 header and must leave no trace, either in the entries or in the totals.
  HpFile("NOTE.TXT", "just text here");
  auto entries = Walk();
  ASSERT_EQ(Names(entries), "C:\\HP48\\A.LIB C:\\HP48\\B.ASC C:\\HP48\\SUB\\C.BIN ");
  const ScanEntry& lib = entries[0];
  // The path is stored as a length byte, 7 for C:\HP48, and then the characters; the loop below
  // requires zero bytes in the rest of the field.
  EXPECT_EQ(lib.Path[0], 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(lib.Path + 1), 7), "C:\\HP48");
  for (size_t i = 8; i < sizeof lib.Path; ++i) EXPECT_EQ(lib.Path[i], 0) << i;
  EXPECT_EQ(FieldText(lib.Name), "A.LIB");
  // The braces pass a copy of the value, so EXPECT_EQ gets no reference into the entry.
  EXPECT_EQ(int32_t{lib.Size}, 40);
  EXPECT_EQ(lib.IsLibrary, 1);
  EXPECT_EQ(FieldText(lib.Kind), "BIN");
  // The files were written just now, so the date can only be checked for being set.
  EXPECT_NE(uint32_t{lib.Date}, 0u);
  EXPECT_EQ(FieldText(entries[1].Kind), "ASC");
  EXPECT_EQ(entries[1].IsLibrary, 0);
  EXPECT_EQ(ScanCount, 3);
  // 40 for the library, 20 for the ASCII file with its line end and 12 for the one in SUB.
  EXPECT_EQ(ScanBytes, 40u + 20u + 12u);
}

TEST_F(ScanTest, ExampleTreeIsDrawnExactly) {
  // 4096 + 3072 + 3072 = 10,240 bytes, exactly the 10 Ko expected for JEUX. The HP48 line stays at
  // 0 because the files of subfolders are not added to their parent.
  for (int i = 0; i < 3; ++i) HpFile("JEUX/G" + std::to_string(i) + ".BIN", BinObject(i == 0 ? 4096 : 3072));
  HpFile("UTIL/U.BIN", BinObject(2048));
  // A folder without files is still drawn, with zero counts.
  tmp().Mkdir("HP48/UTIL/MATH");
  Walk();
  std::vector<std::string> want = {
      "HP48                      0        0 Ko",
      "├──JEUX                   3       10 Ko",
      "└──UTIL                   1        2 Ko",
      "   └──MATH                0        0 Ko",
  };
  EXPECT_EQ(Lines(), want);
}

TEST_F(ScanTest, FourSubfoldersAndTheColumnsBelowThem) {
  // D is the last of its level: it gets the corner, and the column below it is blank, while A, B
  // and C keep a vertical line beside their X.
  for (const char* f : {"A", "B", "C", "D"}) tmp().Mkdir(std::string("HP48/") + f + "/X");
  Walk();
  std::vector<std::string> want = {
      "HP48                      0        0 Ko", "├──A                      0        0 Ko",
      "│  └──X                   0        0 Ko", "├──B                      0        0 Ko",
      "│  └──X                   0        0 Ko", "├──C                      0        0 Ko",
      "│  └──X                   0        0 Ko", "└──D                      0        0 Ko",
      "   └──X                   0        0 Ko",
  };
  EXPECT_EQ(Lines(), want);
  // The box characters are the CP437 ones.
  EXPECT_EQ(hc().CharAt(kLeft, 2), 0xC3);
  // CharAt gives the raw screen code, whereas the lines above are compared as text.
  EXPECT_EQ(hc().CharAt(kLeft + 1, 2), 0xC4);
  EXPECT_EQ(hc().CharAt(kLeft, 3), 0xB3);
  EXPECT_EQ(hc().CharAt(kLeft, 8), 0xC0);
}

TEST_F(ScanTest, CountsAreTheFolderAloneAndKoRoundDown) {
  // 1500 bytes show as 1 Ko and the 5000 of SUB as 4 Ko. The totals are exact and cover both
  // folders: 6 files and 6500 bytes.
  for (int i = 0; i < 5; ++i) HpFile("F" + std::to_string(i) + ".BIN", BinObject(300));
  HpFile("SUB/S.BIN", BinObject(5000));
  Walk();
  EXPECT_EQ(Lines()[0], "HP48                      5        1 Ko");
  EXPECT_EQ(Lines()[1], "└──SUB                    1        4 Ko");
  EXPECT_EQ(ScanCount, 6);
  EXPECT_EQ(ScanBytes, 6500u);
}

TEST_F(ScanTest, HiddenAndDotEntriesAreNotSeen) {
  HpFile(".cache/IN.BIN", BinObject(20));
  // Has a valid header, so only its leading dot can keep it out of the count.
  HpFile(".HIDDEN.BIN", BinObject(20));
  HpFile("SEEN/OK.BIN", BinObject(20));
  auto entries = Walk();
  EXPECT_EQ(Names(entries), "C:\\HP48\\SEEN\\OK.BIN ");
  std::vector<std::string> want = {"HP48                      0        0 Ko",
                                   "└──SEEN                   1        0 Ko"};
  EXPECT_EQ(Lines(), want);
}

TEST_F(ScanTest, FolderReachedTwiceThroughALinkIsWalkedOnce) {
  HpFile("B/X.BIN", BinObject(20));
  tmp().Mkdir("HP48/A");
  // A comes before B, so the shared folder is first reached as A\LINKB and its file is stored
  // under that path. B itself is then drawn with zero counts, since its files have already been
  // taken.
  fs::create_directory_symlink(tmp().Path() + "/HP48/B", tmp().Path() + "/HP48/A/LINKB");
  auto entries = Walk();
  EXPECT_EQ(Names(entries), "C:\\HP48\\A\\LINKB\\X.BIN ");
  std::vector<std::string> want = {"HP48                      0        0 Ko", "├──A                      0        0 Ko",
                                   "│  └──LINKB               1        0 Ko",
                                   "└──B                      0        0 Ko"};
  EXPECT_EQ(Lines(), want);
}

TEST_F(ScanTest, DeepAndLongFoldersAreShownButNotWalked) {
  // 17 levels: the folder at depth 16 is shown with counts 0.
  std::string rel;
  // Builds A/B/C and so on with one letter a level, so the path down to depth d has 2d - 1
  // characters: 31 for depth 16 and 29 for depth 15.
  for (int d = 1; d <= 17; ++d) rel += (d > 1 ? "/" : "") + std::string(1, static_cast<char>('A' + d - 1));
  tmp().Mkdir("HP48/" + rel);
  HpFile(rel.substr(0, 31) + "/DEEP.BIN", BinObject(20));  // in the depth-16 folder
  HpFile(rel.substr(0, 29) + "/D15.BIN", BinObject(20));   // in the depth-15 folder
  auto entries = Walk();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(FieldText(entries[0].Name), "D15.BIN");
  auto lines = Lines();
  // HP48 and the depths 1 to 16 make 17 lines. Depth 17 is not drawn, because the folder above it
  // is not walked.
  ASSERT_EQ(lines.size(), 17u) << Transcript();
  // Row 17 is the folder at depth 16. Its counts stand in the same columns as those of the shallow
  // rows.
  EXPECT_EQ(hc().TextAt(kLeft + 23, 17, 16), "   0        0 Ko") << Transcript();

  // A folder whose path passes 55 characters.
  ResetScan();
  // Lines reads the whole work area, so the drawing of the first tree must be gone before the
  // second walk.
  console::ClrScr();
  std::string longName = "C:\\HP48\\" + std::string(8, 'L') + "\\" + std::string(8, 'M') + "\\" + std::string(8, 'N') +
                         "\\" + std::string(8, 'O') + "\\PPPPPPPP";  // 52 characters
  ASSERT_EQ(longName.size(), 52u);
  // QQQQ adds a backslash and four letters to the 52 characters, which makes 57 and passes the
  // limit of 55; its parent is still within it.
  tmp().Mkdir("HP48/LLLLLLLL/MMMMMMMM/NNNNNNNN/OOOOOOOO/PPPPPPPP/QQQQ");
  HpFile("LLLLLLLL/MMMMMMMM/NNNNNNNN/OOOOOOOO/PPPPPPPP/P.BIN", BinObject(20));
  HpFile("LLLLLLLL/MMMMMMMM/NNNNNNNN/OOOOOOOO/PPPPPPPP/QQQQ/Q.BIN", BinObject(20));
  // Removes the deep tree, so the second walk meets only the long path.
  fs::remove_all(tmp().Path() + "/HP48/A");
  entries = Walk();
  EXPECT_EQ(Names(entries), longName + "\\P.BIN ");
  lines = Lines();
  ASSERT_FALSE(lines.empty());
  // The folder that is too long is still the last line drawn, with zero counts, although Q.BIN
  // lies in it.
  EXPECT_NE(lines.back().find("QQQQ"), std::string::npos) << Transcript();
  EXPECT_EQ(lines.back().substr(lines.back().size() - 16), "   0        0 Ko");
}

TEST_F(ScanTest, RootFolderIsJoinedWithOneBackslash) {
  EXPECT_EQ(JoinPath("C:\\", "HP48"), "C:\\HP48");
  EXPECT_EQ(JoinPath("C:\\HP48", "X.BIN"), "C:\\HP48\\X.BIN");
  tmp().Write("ROOT.BIN", BinObject(20));
  fs::remove_all(tmp().Path() + "/HP48");
  fs::remove_all(tmp().Path() + "/VORLANE");
  AppSettings.StartFolder = "C:";
  // Here the scan list lies in the folder being walked. It must not list itself, so exactly one
  // entry is expected.
  EXPECT_EQ(dos::Create(ScanList, "C:\\LISTE_HP.$$$", kScanEntrySize), dos::Ok);
  ScanFolder("C:\\", 0, ScanCounters{});
  dos::Close(ScanList);
  std::string bytes = tmp().Read("LISTE_HP.$$$");
  ASSERT_EQ(bytes.size(), sizeof(ScanEntry));
  ScanEntry e;
  std::memcpy(&e, bytes.data(), sizeof e);
  EXPECT_EQ(FieldText(e.Path), "C:\\");
  EXPECT_EQ(FieldText(e.Name), "ROOT.BIN");
}

// A full disk under the scan list: one panel at the first entry lost, and
// nothing more is examined, counted or drawn.
TEST_F(ScanTest, ScanListWriteFailureShowsCode11OnceAndStopsTheWalk) {
  HpFile("A.BIN", BinObject(20));
  HpFile("B.BIN", BinObject(20));
  HpFile("C.BIN", BinObject(20));
  HpFile("SUB/D.BIN", BinObject(20));
  EXPECT_EQ(dos::Create(ScanList, AppSettings.StartFolder + "\\LISTE_HP.$$$", kScanEntrySize), dos::Ok);
  // Leaves room for the entry of A.BIN alone; the one for B.BIN fails.
  dos::SetWriteLimit(82);
  // One key for the panel and one that must remain: a second panel would take the y and fail the
  // check of KeysLeft.
  hc().Keys("x y");
  ScanFolder("C:\\HP48", 0, ScanCounters{});
  dos::SetWriteLimit(-1);
  dos::Close(ScanList);
  EXPECT_EQ(tmp().Read("VORLANE/LISTE_HP.$$$").size(), 82u);
  EXPECT_TRUE(ScanFailed);
  EXPECT_EQ(ScanCount, 1u);
  EXPECT_EQ(hc().KeysLeft(), 1u) << "one panel, one key";
  // SUB would be drawn after the files of HP48, so its absence shows that the walk ended at the
  // failure.
  EXPECT_THAT(Transcript(), ::testing::Not(::testing::HasSubstr("SUB"))) << "the walk went on";
}

// The totals of a walk go on past 65,535 files (a tree of 70,000 HP48
// files counts them all).
TEST_F(ScanTest, TotalsDoNotWrapPast65535Files) {
  for (int i = 1; i <= 9; ++i) HpFile("F" + std::to_string(i) + ".BIN", BinObject(1000));
  EXPECT_EQ(dos::Create(ScanList, AppSettings.StartFolder + "\\LISTE_HP.$$$", kScanEntrySize), dos::Ok);
  // ScanFolder adds to the totals instead of setting them, so a few files are enough: 65530 + 9 =
  // 65539, where 16 bits would give 3. ScanBytes starts 4096 below the 32-bit limit, and the 9000
  // bytes take it past that.
  ScanCount = 65530;
  ScanBytes = 0xFFFFF000u;
  ScanFolder("C:\\HP48", 0, ScanCounters{});
  dos::Close(ScanList);
  EXPECT_EQ(ScanCount, 65539u);
  EXPECT_EQ(ScanBytes, 0xFFFFF000ull + 9000);
}

}  // namespace
