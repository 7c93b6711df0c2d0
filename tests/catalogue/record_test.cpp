/*
 * Checks how catalogue records are stored, read, passed over in sequence and rewritten as a whole,
 * against the bytes of a temporary drive. Single records travel through the global CurrentRecord:
 * reading fills it, writing and appending store it, so its content changes with nearly every call.
 * A typical test writes a catalogue, opens it into an OpenBible, runs one operation and compares
 * Count and the stored bytes. Failures come from a read fault, a write limit, a full file system
 * or a killed process. Where no key is queued, an error panel's wait throws ScriptExhausted, whose
 * text contains the screen.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "record_fixture.h"
#include "no_room_fixture.h"
#include "base/exit.h"

using ::testing::HasSubstr;

namespace {

class RecordTest : public CatalogueTest {
 protected:
  // Writes records straight into RU_Zedov through the DOS layer.
  void WriteCatalogue(const std::vector<BibleRecord>& records) {
    dos::File f;
    ASSERT_EQ(dos::Create(f, BiblePath(), kBibleRecordSize), dos::Ok);
    // AppendBibleRecord gets the position counted from 0, while ReadBibleRecord and
    // WriteBibleRecord number records from 1. The loop leaves the last record in CurrentRecord.
    for (size_t i = 0; i < records.size(); ++i) {
      CurrentRecord = records[i];
      ASSERT_TRUE(AppendBibleRecord(f, static_cast<uint32_t>(i)));
    }
  }
  // Name and Size both carry the number, so no two records of a set are equal: Numbered(3, "F")
  // gives F1.ASC, F2.ASC and F3.ASC with sizes 1, 2 and 3.
  static std::vector<BibleRecord> Numbered(int n, const std::string& prefix) {
    std::vector<BibleRecord> out;
    for (int i = 1; i <= n; ++i)
      out.push_back(MadeRecord(prefix + std::to_string(i) + ".ASC", "JEUX", "NEW", "ASC", i));
    return out;
  }
  // Reads the file from the host side, so the comparison does not rest on the record reading under
  // test.
  std::string BibleBytes() const { return tmp().Read("VORLANE/" + BibleHostName()); }
};

// Compares raw bytes, the fill behind short texts included. This works for records from MadeRecord
// because it clears the whole record before setting fields.
bool SameRecord(const BibleRecord& a, const BibleRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(RecordTest, RecordIsStoredByteForByteAtItsOffsets) {
  BibleRecord r;
  std::memset(&r, 0xEE, sizeof r);  // every byte is set by a field below
  SetFieldText(r.Name, PadRight("AB.ASC", 12));
  SetFieldText(r.Catalogue, PadRight("JEUX", 8));
  SetFieldText(r.Author, PadRight("ZEDOV", 8));
  SetFieldText(r.Rating, "TB");
  SetFieldText(r.Id, "LIB");
  SetFieldText(r.State, PadRight("BIN", 4));
  // Four different byte values make the byte order visible: the file must hold 04 03 02 01, lowest
  // byte first.
  r.Size = 0x01020304;
  r.Date = 0x1CEE5A08;  // 14/07/94 11:16:16
  SetFieldText(r.Comment, PadRight("Un jeu", 192));
  WriteCatalogue({r});

  std::string want;
  // A text field is a length byte followed by the full width. The length is the width and not the
  // text's own length, because PadRight has already filled the text, with zero bytes while PadChar
  // is 0.
  auto text = [&](const std::string& s, size_t width) {
    want += static_cast<char>(width);
    want += s;
    want += std::string(width - s.size(), '\0');
  };
  text("AB.ASC", 12);
  text("JEUX", 8);
  text("ZEDOV", 8);
  text("TB", 2);
  text("LIB", 3);
  text("BIN", 4);
  want += std::string("\x04\x03\x02\x01", 4);
  want += std::string("\x08\x5A\xEE\x1C", 4);
  text("Un jeu", 192);
  // With the length bytes: 13 + 9 + 9 + 3 + 4 + 5 for the first six texts, 4 + 4 for the numbers
  // and 193 for the comment make 244.
  ASSERT_EQ(want.size(), 244u);
  EXPECT_EQ(BibleBytes(), want);
}

TEST_F(RecordTest, DamagedLengthBytesAreClampedToTheirFields) {
  std::string bytes(244, 'Z');
  // These are the offsets of the seven length bytes; 43 to 50 are skipped because Size and Date
  // have none. A length of 255 is beyond every field, so without the limit a text would run on
  // into its neighbours or past the record.
  for (size_t offset : {0, 13, 22, 31, 34, 38, 51}) bytes[offset] = '\xFF';
  tmp().Write("VORLANE/RU_Zedov", bytes);
  OpenBible bible;
  ASSERT_TRUE(OpenCatalogue(bible));
  ReadBibleRecord(bible.F, 1);
  EXPECT_EQ(FieldText(CurrentRecord.Name), std::string(12, 'Z'));
  EXPECT_EQ(FieldText(CurrentRecord.Catalogue), std::string(8, 'Z'));
  EXPECT_EQ(FieldText(CurrentRecord.Rating), "ZZ");
  EXPECT_EQ(FieldText(CurrentRecord.State), "ZZZZ");
  EXPECT_EQ(FieldText(CurrentRecord.Comment).size(), 192u);
}

TEST_F(RecordTest, CountIsWholeRecordsOnly) {
  OpenBible bible;
  EXPECT_FALSE(OpenCatalogue(bible)) << "no catalogue yet";
  // An empty file is a valid catalogue with no records, unlike a missing one, which does not open.
  tmp().Write("VORLANE/RU_Zedov", "");
  ASSERT_TRUE(OpenCatalogue(bible));
  EXPECT_EQ(bible.Count, 0);
  dos::Close(bible.F);
  // 731 bytes hold two whole records and one that lacks its last byte; the partial one is not
  // counted.
  tmp().Write("VORLANE/RU_Zedov", std::string(2 * 244 + 243, 'x'));
  ASSERT_TRUE(OpenCatalogue(bible));
  EXPECT_EQ(bible.Count, 2);
}

TEST_F(RecordTest, WriteReplacesOneRecordInPlace) {
  WriteCatalogue(Numbered(3, "F"));
  OpenBible bible;
  ASSERT_TRUE(OpenCatalogue(bible));
  // WriteBibleRecord takes no record argument: what it stores is whatever CurrentRecord holds at
  // the call.
  CurrentRecord = MadeRecord("NOUVEAU", "UTIL");
  ASSERT_TRUE(WriteBibleRecord(bible.F, 2));
  dos::Close(bible.F);
  auto stored = StoredRecords();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(NameOf(stored[0]), "F1.ASC");
  EXPECT_EQ(NameOf(stored[1]), "NOUVEAU");
  EXPECT_EQ(NameOf(stored[2]), "F3.ASC");
}

TEST_F(RecordTest, FailedReadShowsCode12AndReturns) {
  WriteCatalogue(Numbered(2, "F"));
  OpenBible bible;
  ASSERT_TRUE(OpenCatalogue(bible));
  // Without a key the panel's wait ends the test and shows the screen.
  SetBibleReadFault(2);
  try {
    ReadBibleRecord(bible.F, 2);
    FAIL() << "no error panel";
  } catch (const console::headless::ScriptExhausted& e) {
    EXPECT_THAT(e.what(), HasSubstr("ACCES impossible ?"));
  }
  // With a key it returns normally, and the key stays for the next reader.
  SetBibleReadFault(0);
  hc().Keys("x");
  ReadBibleRecord(bible.F, 5);  // past the end: a real short read
  EXPECT_TRUE(console::KeyPressed());
  // A failed read must not affect later ones: the same open file still delivers record 1.
  ReadBibleRecord(bible.F, 1);
  EXPECT_EQ(NameOf(CurrentRecord), "F1.ASC");
}

// A pass hands out every record once, in order, whether taken one at a time
// or a run at a time, across the blocks it reads; from a failed read on the
// records come one by one (the failure shown once), and none is lost.
// Four cases in one table, past the complexity limit:
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
TEST_F(RecordTest, PassHandsOutEveryRecordOnceInOrder) {
  // 600 records are 146,400 bytes, enough for the pass to need more than one block.
  WriteCatalogue(Numbered(600, "F"));
  for (bool byRuns : {false, true}) {
    for (uint32_t failing : {0u, 300u}) {
      SCOPED_TRACE((byRuns ? "runs, failing read " : "records, failing read ") + std::to_string(failing));
      OpenBible bible;
      ASSERT_TRUE(OpenCatalogue(bible));
      SetBibleReadFault(failing);
      hc().Keys(failing ? "x" : "");
      std::vector<uint32_t> numbers;
      size_t runsAfterFailure = 0, longest = 0;
      {
        // Starts at record 2 to show that the first number is respected; 2 to 600 gives 599
        // records. The inner scope ends the pass before the catalogue it reads from is closed.
        RecordPass pass(bible, 2, 600);
        auto take = [&](const BibleRecord& r, uint32_t j) {
          // The record whose read failed is still handed out under its number, but its content is
          // not checked.
          if (j != failing) {
            EXPECT_EQ(NameOf(r), "F" + std::to_string(j) + ".ASC");
          }
          numbers.push_back(j);
        };
        if (byRuns) {
          for (std::span<const BibleRecord> run; !(run = pass.NextRun()).empty();) {
            // Number() is that of the last record in the run, so the first is found by counting
            // back: a run of 100 that ends at 101 starts at 2.
            const uint32_t first = pass.Number() - static_cast<uint32_t>(run.size()) + 1;
            for (size_t i = 0; i < run.size(); ++i) take(run[i], first + static_cast<uint32_t>(i));
            longest = std::max(longest, run.size());
            // Adds 1 for a run that starts at or after the failing record. With the fault at 300,
            // the records 300 to 600 come in runs of one, which makes 301.
            runsAfterFailure += failing && first >= failing;
          }
        } else {
          while (const BibleRecord* r = pass.Next()) take(*r, pass.Number());
        }
      }
      SetBibleReadFault(0);
      dos::Close(bible.F);
      ASSERT_EQ(numbers.size(), 599u);
      for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], i + 2) << "at " << i;
      // A pass also leaves its last record in CurrentRecord, even when records were taken by runs.
      EXPECT_EQ(NameOf(CurrentRecord), "F600.ASC") << "the last record handed out";
      EXPECT_EQ(hc().KeysLeft(), 0u) << "the failure shown once";
      if (byRuns) {
        EXPECT_EQ(runsAfterFailure, failing ? 301u : 0u) << "one record a run from the failure on";
        EXPECT_GT(longest, 100u) << "records of a block come in one run";
      }
    }
  }
}

TEST_F(RecordTest, RebuildWithoutRecordOneOfThree) {
  auto records = Numbered(3, "F");
  WriteCatalogue(records);
  OpenBible bible;
  ASSERT_TRUE(OpenCatalogue(bible));
  std::vector<uint32_t> asked;
  // The callback gets the old record numbers in order and returns true for a record to keep.
  // Afterwards the open catalogue is the new file, in which old record 2 is number 1.
  auto result = RebuildCatalogue(bible, [&](uint32_t n) {
    asked.push_back(n);
    return n != 1;
  });
  EXPECT_EQ(result, RebuildResult::Done);
  EXPECT_EQ(asked, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(bible.Count, 2);
  EXPECT_FALSE(tmp().Exists("VORLANE/RU_Zedov.$$$"));
  ReadBibleRecord(bible.F, 1);
  EXPECT_TRUE(SameRecord(CurrentRecord, records[1]));
  ReadBibleRecord(bible.F, 2);
  EXPECT_TRUE(SameRecord(CurrentRecord, records[2]));
}

TEST_F(RecordTest, ShortWriteKeepsTheOldCatalogueAndRemovesTheNewOne) {
  WriteCatalogue(Numbered(3, "F"));
  std::string before = BibleBytes();
  OpenBible bible;
  ASSERT_TRUE(OpenCatalogue(bible));
  // 344 bytes let the first record through whole and 100 bytes of the second.
  dos::SetWriteLimit(244 + 100);  // the second record is cut
  auto result = RebuildCatalogue(bible, [](uint32_t) { return true; });
  dos::SetWriteLimit(-1);
  EXPECT_EQ(result, RebuildResult::DiskFull);
  EXPECT_EQ(BibleBytes(), before);
  EXPECT_FALSE(tmp().Exists("VORLANE/RU_Zedov.$$$"));
  // After a failure the caller must be able to go on browsing: the old catalogue is open, with its
  // count and its records.
  ASSERT_TRUE(bible.F.IsOpen());
  EXPECT_EQ(bible.Count, 3);
  ReadBibleRecord(bible.F, 3);
  EXPECT_EQ(NameOf(CurrentRecord), "F3.ASC");
}

TEST_F(RecordTest, ReplaceWritesTheGivenOrder) {
  WriteCatalogue(Numbered(3, "F"));
  OpenBible bible;
  ASSERT_TRUE(OpenCatalogue(bible));
  auto sorted = Numbered(3, "F");
  // The order F3, F2, F1 differs from the one on disk, so an unchanged file would fail the
  // comparison below.
  std::swap(sorted[0], sorted[2]);
  EXPECT_EQ(ReplaceCatalogue(bible, sorted), RebuildResult::Done);
  EXPECT_EQ(bible.Count, 3);
  auto stored = StoredRecords();
  ASSERT_EQ(stored.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(SameRecord(stored[i], sorted[i])) << i;
}

TEST_F(RecordTest, NewCatalogueThatCannotBeCreatedShowsCode0) {
  WriteCatalogue(Numbered(2, "F"));
  auto small = CatalogueWithNoRoomBesideIt(tmp().Path() + "/VORLANE/RU_Zedov");
  if (!small) GTEST_SKIP() << "no small file system to run out of inodes";
  std::string before = BibleBytes();
  OpenBible bible;
  ASSERT_TRUE(OpenCatalogue(bible));
  // The catalogue itself counts as writable, so the failure below comes from creating the new file
  // and not from a read-only catalogue.
  ASSERT_FALSE(bible.ReadOnly);
  try {
    ReplaceCatalogue(bible, Numbered(1, "G"));
    FAIL() << "no error panel";
  } catch (const console::headless::ScriptExhausted& e) {
    EXPECT_THAT(e.what(), HasSubstr("Protection ECRITURE !"));
  }
  // Second attempt on the same open catalogue, now with a key for the panel, so that the call
  // returns and its result can be checked.
  hc().Keys("x");
  EXPECT_EQ(ReplaceCatalogue(bible, Numbered(1, "G")), RebuildResult::CreateFailed);
  EXPECT_EQ(bible.Count, 2);
  EXPECT_EQ(BibleBytes(), before);
}

// A process stopped at any moment of a rebuild leaves RU_Zedov whole: the
// old catalogue or the new one, byte for byte.
TEST_F(RecordTest, KilledRebuildAlwaysLeavesAWholeCatalogue) {
  const auto a = Numbered(300, "A");
  // The two sets differ in length and in names, so a truncated or mixed file equals neither of
  // them.
  const auto b = Numbered(170, "B");
  WriteCatalogue(a);
  const std::string bytesA = BibleBytes();
  auto asBytes = [](const std::vector<BibleRecord>& v) {
    return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(BibleRecord));
  };
  // Confirms that the records in memory are the bytes on disk; only then can bytesB stand for a
  // catalogue that has not been written yet.
  ASSERT_EQ(bytesA, asBytes(a));
  const std::string bytesB = asBytes(b);

  // The fixed seed repeats the delays from run to run; where in a rebuild the kill lands still
  // depends on the system.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> delayUs(0, 15000);
  int sawNew = 0;
  for (int round = 0; round < 25; ++round) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      alarm(10);  // never outlive the test
      OpenBible bible;
      if (!OpenCatalogue(bible)) _exit(3);
      // The child rewrites the catalogue without end, b and a in turn, until it is killed. _exit
      // ends it without running the test's own cleanup, which belongs to the parent.
      for (int i = 0;; ++i)
        if (ReplaceCatalogue(bible, i % 2 == 0 ? b : a) != RebuildResult::Done) _exit(4);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child that exits by itself has failed to open (status 3) or to rebuild (status 4), and the
    // round would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, status " << status;
    std::string now = BibleBytes();
    ASSERT_TRUE(now == bytesA || now == bytesB) << "round " << round << ": " << now.size() << " bytes";
    sawNew += now == bytesB;
  }
  // The rebuild after a kill starts from a file left behind; the next one replaces it.
  OpenBible bible;
  ASSERT_TRUE(OpenCatalogue(bible));
  EXPECT_EQ(ReplaceCatalogue(bible, a), RebuildResult::Done);
  EXPECT_EQ(BibleBytes(), bytesA);
  // Only recorded, not checked, since the number depends on timing.
  RecordProperty("rounds_ending_on_new", sawNew);
}

}  // namespace
