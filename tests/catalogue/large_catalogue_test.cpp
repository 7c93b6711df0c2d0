// Catalogues of more than 65,535 records: every command counts, reads and
// keeps them all; only the form's counter shows the last four digits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalogue/statistics.h"
#include "editor_fixture.h"

namespace {

using ::testing::HasSubstr;

// Builds a catalogue too long for 16-bit record numbers and runs the browser, search, delete, sort
// and statistics over it. SetUp writes the same image to disk for each test and keeps a copy in
// bytes_, which the delete and sort tests compare with the file the command leaves. A number cut
// to 16 bits would turn 65540 into 4, while the form's counter, with four digits, shows 5540.
constexpr uint32_t kRecords = 65540;

// kRecords records built in one piece: record n is named Fnnnnn.ASC, sized
// n, and the last one alone has an author.
std::string LargeCatalogue() {
  const BibleRecord base = Named("F00000.ASC");
  std::string bytes;
  bytes.reserve(size_t{kRecords} * sizeof(BibleRecord));
  for (uint32_t n = 1; n <= kRecords; ++n) {
    BibleRecord r = base;
    char name[8];
    std::snprintf(name, sizeof name, "%05u", n % 100000);
    // Name[0] is the length byte and Name[1] the F, so the five digits start at index 2 and the
    // stored length stays right.
    std::memcpy(r.Name + 2, name, 5);
    r.Size = static_cast<int32_t>(n);
    // This replaces the whole record, so the number and size set above do not reach the last one.
    if (n == kRecords) r = Named("LAST.ASC", "ZED");
    bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  return bytes;
}

std::string Record(const std::string& bytes, uint32_t n) {
  return bytes.substr(size_t{n - 1} * sizeof(BibleRecord), sizeof(BibleRecord));
}

class LargeCatalogueTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    bytes_ = LargeCatalogue();
    tmp().Write("RU_Zedov", bytes_);
  }
  std::string bytes_;
};

TEST_F(LargeCatalogueTest, TheBrowserAndTheSearchReachTheLastRecord) {
  Run("End Esc");
  EXPECT_EQ(Counter(), "5540/5540");
  EXPECT_EQ(Win(11, 1, 12), "LAST.ASC    ");

  Start(25);
  Run("r Down Down ZED Esc Enter Esc Esc");
  EXPECT_EQ(HitList, std::vector<uint32_t>{kRecords});
}

TEST_F(LargeCatalogueTest, DeletingARecordKeepsEveryOther) {
  // Down from the last record goes back to 65539, which is deleted: the 65538 before it must stay
  // as they were and the last one moves up a place.
  Run("End Down s Enter Esc");
  const std::string after = BibleBytes();
  ASSERT_EQ(after.size(), bytes_.size() - sizeof(BibleRecord));
  EXPECT_EQ(after.substr(0, size_t{kRecords - 2} * sizeof(BibleRecord)),
            bytes_.substr(0, size_t{kRecords - 2} * sizeof(BibleRecord)));
  EXPECT_EQ(Record(after, kRecords - 1), Record(bytes_, kRecords));
}

TEST_F(LargeCatalogueTest, TheSortKeepsEveryRecord) {
  Run("t n Enter x Esc");
  const std::string after = BibleBytes();
  ASSERT_EQ(after.size(), bytes_.size());
  EXPECT_EQ(Record(after, 1), Record(bytes_, 1)) << "F00001.ASC first";
  EXPECT_EQ(Record(after, kRecords), Record(bytes_, kRecords)) << "LAST.ASC sorts after every F";
  std::vector<std::string> was, now;
  for (uint32_t n = 1; n <= kRecords; ++n) {
    was.push_back(Record(bytes_, n));
    now.push_back(Record(after, n));
  }
  // With both copies sorted, the order no longer matters and a lost or doubled record still shows.
  std::sort(was.begin(), was.end());
  std::sort(now.begin(), now.end());
  EXPECT_TRUE(was == now) << "a record lost or doubled";
}

TEST_F(LargeCatalogueTest, TheStatisticsCountEveryRecord) {
  ASSERT_TRUE(WriteStatisticsReport());
  const std::string report = tmp().Read("HP_STAT.PRN");
  EXPECT_THAT(report, HasSubstr(" 65540 "));
  EXPECT_THAT(report, HasSubstr("ZED      avec  1 objets"));
}

}  // namespace
