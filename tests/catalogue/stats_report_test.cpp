// HP_STAT.PRN, compared whole with a report worked out by hand, and the
// pieces whose edges matter.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "catalogue/commands.h"
#include "catalogue/statistics.h"
#include "sort_recorder.h"
#include "stats_fixture.h"

namespace statsfix {
namespace {

// The hand-made report: UTF-8, each line closed by "|" so that trailing
// blanks show; the last line has no line end in the real file.
std::vector<std::string> GoldenLines() {
  std::ifstream in(std::string(VORLANE_SOURCE_DIR) + "/tests/catalogue/stats_golden_report.txt");
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '|') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string GoldenBytes() {
  std::vector<std::string> lines = GoldenLines();
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += base::Cp(lines[i]) + (i + 1 < lines.size() ? "\r\n" : "");
  return out;
}

BibleRecord Raw(Spec s, void (*change)(BibleRecord&) = nullptr) {
  BibleRecord r = Make(s);
  if (change) change(r);
  return r;
}

Spec S(const char* name, const char* catalogue, const char* author, std::string rating, const char* id,
       std::string state, int32_t size, uint32_t date) {
  Spec s;
  s.Name = name;
  s.Catalogue = catalogue;
  s.Author = author;
  s.Rating = std::move(rating);
  s.Id = id;
  s.State = std::move(state);
  s.Size = size;
  s.Date = date;
  return s;
}

const std::string kZ2("\0\0", 2);
const std::string kAsc("ASC\0", 4), kBin("BIN\0", 4);

// Eight records: every rating (and one that has no column), a catalogue
// stored with and without its padding, an author likewise, two authors
// without a name, sizes around 999999, all in July of different years.
std::vector<BibleRecord> Fixture() {
  return {
      Raw(S("PION.ASC", "JEUX", "LEROY", kZ2, "NEW", kAsc, 1500, PackedDate(1994, 7, 14, 11, 16))),
      Raw(S("DAMES.ASC", "JEUX", "DUPONT", std::string("B\0", 2), "NEW", kAsc, 2500, PackedDate(1995, 7, 1)),
          [](BibleRecord& r) { SetFieldText(r.Catalogue, "JEUX"); }),
      Raw(S("BIGLIB.LIB", "BIG1", "DURAND", "AB", "LIB", kBin, 999999, PackedDate(1996, 7, 2))),
      Raw(S("HUGE.BIN", "BIG2", "DUPONT", "TB", "NEW", kBin, 999000, PackedDate(1997, 7, 3)),
          [](BibleRecord& r) { SetFieldText(r.Author, "DUPONT"); }),
      Raw(S("PART.LIB", "BIG2", "MARTIN", "E!", "LIB", std::string("V2\0\0", 4), 1000, PackedDate(1998, 7, 4))),
      Raw(S("X.ASC", "JEUX", "", std::string("X\0", 2), "NEW", kAsc, 100, PackedDate(1999, 7, 5))),
      Raw(S("Y.ASC", "JEUX", "MARTIN", "TB", "NEW", kAsc, 0, PackedDate(2000, 7, 6))),
      Raw(S("Z.ASC", "JEUX", "", kZ2, "NEW", kAsc, 4000, PackedDate(2001, 7, 31))),
  };
}

class StatsTest : public Test {
 protected:
  std::string Report() const { return tmp().Read("HP_STAT.PRN"); }
  std::vector<std::string> ReportLines() const {
    std::vector<std::string> lines;
    std::string text = Report(), line;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
  }
  // Runs the command with enough keys for every page and the last wait.
  void Run(const std::string& keys = "Space Space Space Space Space Space") {
    hc().Keys(keys);
    WriteStatistics();
  }
};

TEST_F(StatsTest, WholeReportAsWorkedOutByHand) {
  if (dos::ClusterSize(0) != 4096) GTEST_SKIP() << "the report by hand counts clusters of 4096 bytes";
  WriteBible(Fixture());
  Run();
  EXPECT_EQ(Report(), GoldenBytes());
  // Line by line as well, for a readable difference.
  std::vector<std::string> got = ReportLines(), want = GoldenLines();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(base::ToUtf8(got[i]), want[i]) << "line " << i + 1;
  EXPECT_EQ(PadChar, 0);
  // The last record read is the last library, read again for its line.
  EXPECT_EQ(TrimmedName(CurrentRecord), "PART.LIB");
}

TEST_F(StatsTest, ReportShownPageByPageOnTwentyFiveLines) {
  if (dos::ClusterSize(0) != 4096) GTEST_SKIP() << "the report by hand counts clusters of 4096 bytes";
  WriteBible(Fixture());
  RecordingConsole rec;
  rec.Install();
  rec.Keys("A B C D");
  WriteStatistics();
  EXPECT_EQ(rec.KeysLeft(), 0u) << "three page waits and the last one";
  ASSERT_EQ(rec.Waits.size(), 4u);
  const std::vector<std::string> lines = GoldenLines();
  auto row = [](const Screenshot& s, int y) {
    std::string out;
    for (int x = 1; x <= 51; ++x) base::AppendUtf8(out, base::Cp437ToUnicode(s.At(27 + x, 10 + y).Ch));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  };
  auto trimmed = [](std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  // Lines of 51 characters fill their row exactly and take no more room.
  // Page 1: lines 1-13.
  for (int y = 1; y <= 13; ++y) EXPECT_EQ(row(rec.Waits[0], y), trimmed(lines[y - 1])) << "page 1 row " << y;
  // Page 2: lines 14-25, then the empty line 26 falls on the last row and
  // is not shown: line 27 takes its place.
  for (int y = 1; y <= 12; ++y) EXPECT_EQ(row(rec.Waits[1], y), trimmed(lines[y + 12])) << "page 2 row " << y;
  EXPECT_EQ(row(rec.Waits[1], 13), trimmed(lines[26]));
  // Page 3: lines 28-40.
  for (int y = 1; y <= 13; ++y) EXPECT_EQ(row(rec.Waits[2], y), trimmed(lines[y + 26])) << "page 3 row " << y;
  // The last page: the monthly percentages alone.
  EXPECT_EQ(row(rec.Waits[3], 1), trimmed(lines[40]));
  for (int y = 2; y <= 13; ++y) EXPECT_EQ(row(rec.Waits[3], y), "") << "last page row " << y;
  EXPECT_EQ(rec.Waits[3].At(28, 11).Attr, 0x2E);
  // The key of the last wait stays for the main loop.
  ASSERT_TRUE(console::KeyPressed());
  EXPECT_EQ(console::ReadKey(), 'D');
}

TEST_F(StatsTest, SingleAuthorRankedFirst) {
  WriteBible({Make(S("A.ASC", "JEUX", "SOLO", "AB", "NEW", kAsc, 123, PackedDate(1994, 1, 2)))});
  Run();
  std::vector<std::string> lines = ReportLines();
  ASSERT_GT(lines.size(), 19u);
  EXPECT_EQ(lines[17], "");
  EXPECT_EQ(lines[18], "   1. SOLO     avec  1 objets(   123c)");
  EXPECT_EQ(lines[19], "");
}

TEST_F(StatsTest, EmptyCatalogueWritesZeroPercentages) {
  WriteBible({});
  Run();
  std::vector<std::string> lines = ReportLines();
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[10], std::string(51, '\xCD')) << "no catalogue line";
  EXPECT_EQ(lines[11], base::Cp("  TOTAUX  0    0   0   0   0   0     0      0(Σ)"));
  EXPECT_EQ(lines[12], "  TOTAUX      0%  0%  0%  0%  0%            0(DOS)");
  EXPECT_EQ(lines[23], "      Nombre de librairies :    0  soit 0.0 %");
  EXPECT_EQ(lines[29], "  0   0   0   0   0   0   0   0   0   0   0   0 ");
  EXPECT_EQ(lines[30], " 0%  0%  0%  0%  0%  0%  0%  0%  0%  0%  0%  0% ");
}

TEST_F(StatsTest, SizesAllZeroGiveZeroShares) {
  WriteBible({Make(S("A", "UN", "", kZ2, "NEW", kAsc, 0, 0)), Make(S("B", "DEUX", "", kZ2, "NEW", kAsc, 0, 0))});
  Run();
  std::vector<std::string> lines = ReportLines();
  EXPECT_EQ(lines[10], " . UN........  1" + std::string(18, '.') + "   1      0  0%");
  EXPECT_EQ(lines[11], " . DEUX......  1" + std::string(18, '.') + "   1      0  0%");
  // Dates of month 0 count in no month.
  EXPECT_EQ(lines.back(), " 0%  0%  0%  0%  0%  0%  0%  0%  0%  0%  0%  0% ");
}

TEST_F(StatsTest, NoCatalogueLeavesAnEmptyReportAndNoWait) {
  tmp().Write("HP_STAT.PRN", "old report");
  WriteStatistics();  // no key: nothing waits
  EXPECT_TRUE(tmp().Exists("HP_STAT.PRN"));
  EXPECT_EQ(Report(), "");
}

TEST_F(StatsTest, ReportThatCannotBeCreatedShowsTheErrorOnly) {
  std::filesystem::create_directory(tmp().Path() + "/HP_STAT.PRN");
  WriteBible(Fixture());
  hc().Keys("Space");  // closes the error panel
  WriteStatistics();
  EXPECT_EQ(hc().KeysLeft(), 0u);
}

TEST_F(StatsTest, RatingColumnsCompareWithTheirLength) {
  EXPECT_EQ(RatingColumn(std::string("\0\0", 2)), 0);
  EXPECT_EQ(RatingColumn("AB"), 1);
  EXPECT_EQ(RatingColumn(std::string("B\0", 2)), 2);
  EXPECT_EQ(RatingColumn("B"), -1);
  EXPECT_EQ(RatingColumn("TB"), 3);
  EXPECT_EQ(RatingColumn("E!"), 4);
  EXPECT_EQ(RatingColumn(""), -1);
  EXPECT_EQ(RatingColumn("tb"), -1);
}

TEST_F(StatsTest, NumbersOfTheReport) {
  struct Case {
    int64_t Part, Whole;
    int Decimals;
    const char* Text;
  };
  for (const Case& c : std::vector<Case>{{1, 8, 0, "13"},
                                         {8, 8, 0, "100"},
                                         {3, 8, 0, "38"},
                                         {1, 3, 0, "33"},
                                         {0, 5, 0, " 0"},
                                         {5, 0, 0, " 0"},
                                         {1, 16, 1, "6.3"},
                                         {1, 8, 1, "12.5"},
                                         {1, 40, 0, " 3"},
                                         {7, 7, 1, "100.0"},
                                         {3, 0, 1, "0.0"}})
    EXPECT_EQ(Percent(c.Part, c.Whole, c.Decimals, 2), c.Text) << c.Part << "/" << c.Whole;
  EXPECT_EQ(SizeText(999999), "999999");
  EXPECT_EQ(SizeText(1000000), " 976Ko");
  EXPECT_EQ(SizeText(0), "     0");
  EXPECT_EQ(SizeText(20000000), "19531Ko");
}

TEST_F(StatsTest, RankingKeepsTheOrderOfItsExchanges) {
  std::vector<AuthorStat> authors = {{"A", 1, 0}, {"B", 2, 0}, {"C", 1, 0}, {"D", 2, 0}, {"E", 3, 0}};
  RankAuthors(authors);
  std::string order;
  for (const AuthorStat& a : authors) order += a.Name;
  // i=1: A-B, then B-E; i=2: A-D; i=3: C-B; C and A, equal, never meet
  // directly, so A ends before C although C follows it.
  EXPECT_EQ(order, "EDBAC");
}

// The bytes past a field's length are not part of its text: a catalogue or
// an author left with old characters there is still the same one, whether
// its records follow each other or not. A month field outside 1 to 12 is
// counted in no month.
TEST_F(StatsTest, BytesPastAFieldsLengthAreNotItsText) {
  auto unpadded = [](BibleRecord& r) {
    SetFieldText(r.Catalogue, "JEUX");
    SetFieldText(r.Author, "ANNE");
  };
  auto leftovers = [](BibleRecord& r) {
    SetFieldText(r.Catalogue, "JEUX");
    SetFieldText(r.Author, "ANNE");
    std::memcpy(r.Catalogue + 5, "OLD!", 4);
    std::memcpy(r.Author + 5, "XYZW", 4);
  };
  auto month13 = [](BibleRecord& r) { r.Date = (r.Date & ~(uint32_t{15} << 21)) | uint32_t{13} << 21; };
  WriteBible({Raw(S("A.ASC", "JEUX", "ANNE", "AB", "NEW", kAsc, 10, PackedDate(1994, 1, 2)), unpadded),
              Raw(S("B.ASC", "JEUX", "ANNE", "AB", "NEW", kAsc, 10, PackedDate(1994, 1, 2)), leftovers),
              Raw(S("C.ASC", "MATH", "BOB", "AB", "NEW", kAsc, 10, PackedDate(1994, 1, 2)), month13),
              Raw(S("D.ASC", "JEUX", "ANNE", "AB", "NEW", kAsc, 10, PackedDate(1994, 1, 2)), leftovers)});
  Run();
  std::vector<std::string> lines = ReportLines();
  std::vector<std::string> catalogues, authors;
  for (const std::string& l : lines) {
    if (l.rfind(" . ", 0) == 0) catalogues.push_back(l.substr(0, 12) + l.substr(34, 4));
    if (l.find(" avec ") != std::string::npos) authors.push_back(l);
  }
  EXPECT_EQ(catalogues, (std::vector<std::string>{" . JEUX.....   3", " . MATH.....   1"}));
  ASSERT_EQ(authors.size(), 2u);
  EXPECT_EQ(authors[0].substr(0, 22), "   1. ANNE     avec  3");
  EXPECT_EQ(authors[1].substr(0, 22), "   2. BOB      avec  1");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2].substr(0, 8), "  3   0 ") << "three records in January, none in February";
}

TEST_F(StatsTest, TablesGrowPastTheirOldLimits) {
  std::vector<BibleRecord> records;
  for (int i = 0; i < 600; ++i)
    records.push_back(Make(S(("F" + std::to_string(i)).c_str(), ("C" + std::to_string(i % 120)).c_str(),
                             ("A" + std::to_string(i % 150)).c_str(), "AB", "LIB", kBin, 10, PackedDate(2000, 1, 1))));
  WriteBible(records);
  std::string keys;
  for (int i = 0; i < 100; ++i) keys += "x ";
  Run(keys);
  std::vector<std::string> lines = ReportLines();
  int catalogues = 0, authors = 0, libraries = 0;
  for (const std::string& l : lines) {
    catalogues += l.rfind(" . C", 0) == 0;
    authors += l.find(" avec ") != std::string::npos;
    libraries += l.find(". F") == 4;
  }
  EXPECT_EQ(catalogues, 120);
  EXPECT_EQ(authors, 150);
  EXPECT_EQ(libraries, 600);
}

}  // namespace
}  // namespace statsfix
