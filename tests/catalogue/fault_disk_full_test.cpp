// A disk that fills up under each write of the catalogue commands: the
// rebuild of a deletion (record shown, hits of a search), the sort's
// replacement, the update's scan list and appends, the listing and the
// statistics report. Each case runs on a real tmpfs of 64 KB when it can be
// mounted, and always with the DOS layer's write limit, so the behaviour is
// tested everywhere. Whatever fails, no record of RU_Zedov is lost.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/browser_state.h"
#include "catalogue/commands.h"
#include "catalogue/record.h"
#include "catalogue/scan.h"
#include "dos/dos.h"
#include "console/console.h"
#include "base/cp437.h"
#include "base/exit.h"
#include "console/headless/headless.h"
#include "screen/settings.h"
#include "screen/text.h"
#include "screen/window.h"
#include "support/fault_fs.h"
#include "support/full_disk.h"
#include "support/tempdir.h"

namespace {

using ::testing::HasSubstr;

std::string Bytes(const BibleRecord& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }

BibleRecord Record(const std::string& name, int32_t size) {
  BibleRecord r;
  std::memset(&r, 0, sizeof r);
  PadChar = 0;
  SetFieldText(r.Name, PadRight(name, 12));
  SetFieldText(r.Catalogue, PadRight("JEUX", 8));
  SetFieldText(r.Author, PadRight("AUTEUR", 8));
  SetFieldText(r.Rating, PadRight("TB", 2));
  SetFieldText(r.Id, "NEW");
  SetFieldText(r.State, PadRight(std::string("ASC\0", 4), 4));
  SetFieldText(r.Comment, PadRight("commentaire de " + name, 192));
  r.Size = size;
  r.Date = (14u << 25) | (7u << 21) | (14u << 16);
  return r;
}

// 16 records (3904 bytes: the last 4 KB block of the file keeps 192 bytes
// free, less than one record), in reverse name order so a sort moves them.
std::vector<BibleRecord> Sixteen() {
  std::vector<BibleRecord> v;
  for (int i = 16; i >= 1; --i)
    v.push_back(Record("F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".ASC", 100 * i));
  return v;
}

std::vector<std::string> RecordsOf(const std::string& bytes) {
  std::vector<std::string> out;
  for (size_t i = 0; i + sizeof(BibleRecord) <= bytes.size(); i += sizeof(BibleRecord))
    out.push_back(bytes.substr(i, sizeof(BibleRecord)));
  return out;
}

class DiskFullTest : public FullDiskTest {
 protected:
  void SetUp() override {
    UseDisk(start_, "start");
    if (IsSkipped()) return;
    tree_.Write("HP48/JEUX/NEW1.BIN", BinObject(300));
    tree_.Write("HP48/JEUX/NEW2.BIN", BinObject(400));
    tree_.Write("HP48/JEUX/NEW3.BIN", BinObject(500));
    setenv("VORLANE_DRIVE_D", start_.c_str(), 1);
    setenv("VORLANE_DRIVE_E", tree_.Path().c_str(), 1);
    dos::InitDrives();
    Restart();
  }
  void TearDown() override {
    ResetWindows();
    ResetBrowserState();
    ResetScan();
    unsetenv("VORLANE_DRIVE_D");
    unsetenv("VORLANE_DRIVE_E");
    dos::InitDrives();
    ReleaseDisk();
  }

  // A fresh screen and fresh globals, the work area open in slot 3.
  void Restart() {
    hc_ = &console::headless::Install(25);
    ResetWindows();
    ResetAppSettings();
    ResetCurrentRecord();
    ResetBrowserState();
    ResetScan();
    PadChar = 0;
    AppSettings.ScreenLines = 25;
    AppSettings.StartFolder = "D:";
    AppSettings.CurrentFolder = "E:\\HP48";
    AppSettings.ConfiguredFolder = "E:\\HP48";
    console::SetAttr(0x17);
    OpenWindow(kWorkSlot, 27, 10, 79, 24, base::Cp("\x11 HP48 VORLANE \x10"), 0, 0x1F, 0x17);
    console::ClrScr();
  }

  static std::string BinObject(size_t size) {
    std::string s = "HPHP48-W\x9d-";
    s.resize(size, 'x');
    return s;
  }

  void WriteBible(const std::vector<BibleRecord>& records) {
    std::string bytes;
    for (const BibleRecord& r : records) bytes += Bytes(r);
    WriteHostFile(start_ + "/RU_Zedov", bytes);
  }
  std::string Bible() const { return ReadHostFile(start_ + "/RU_Zedov"); }
  bool HostExists(const std::string& name) const { return access((start_ + "/" + name).c_str(), F_OK) == 0; }

  // The disk runs out: on the tmpfs every block is taken but freeBlocks of
  // 4 KB; with the write limit only limit more bytes can be written.
  void Exhaust(int freeBlocks, int64_t limit) {
    FullDiskTest::Exhaust(limit);
    if (Tmpfs() != nullptr && freeBlocks > 0) FreeBlocks(freeBlocks);
  }

  // Runs f until it returns or the key script runs out; returns the screen
  // shown at that moment ("" when f returned).
  template <class F>
  std::string ScreenWhenKeysRunOut(const std::string& keys, F f) {
    hc_->Keys(keys);
    try {
      f();
    } catch (const console::headless::ScriptExhausted& e) {
      return e.what();
    }
    return "";
  }
  // The number of the fatal error f ends with; 0 when it returns.
  template <class F>
  int FatalNumber(const std::string& keys, F f) {
    hc_->Keys(keys);
    try {
      f();
    } catch (const base::FatalError& e) {
      return e.Number;
    }
    return 0;
  }

  console::headless::HeadlessConsole& hc() { return *hc_; }
  // A file of the scanned tree (E:\HP48 is its folder HP48).
  void TreeFile(const std::string& relative, const std::string& bytes) { tree_.Write(relative, bytes); }

 private:
  // Gives back exactly n blocks of the filler.
  void FreeBlocks(int n) {
    std::string filler = Tmpfs()->Path() + "/filler";
    struct stat st {};
    ASSERT_EQ(stat(filler.c_str(), &st), 0);
    off_t keep = std::max<off_t>(0, (st.st_size & ~off_t{4095}) - off_t{4096} * n);
    ASSERT_EQ(truncate(filler.c_str(), keep), 0);
  }

  TempDir tree_;
  std::string start_;
  console::headless::HeadlessConsole* hc_ = nullptr;
};

INSTANTIATE_FULL_DISK_SUITE(DiskFullTest);

// S Enter in the browser: code 11 over the browser, which then ends; the
// catalogue is the old one, byte for byte, and no RU_Zedov.$$$ is left.
TEST_P(DiskFullTest, DeletingTheRecordShownShowsCode11AndKeepsEveryRecord) {
  WriteBible(Sixteen());
  const std::string before = Bible();
  Exhaust(0, 300);
  std::string screen = ScreenWhenKeysRunOut("Up s Enter", [] { EditBible(); });
  EXPECT_THAT(screen, HasSubstr(" Plus de  PLACE DISQUE"));
  EXPECT_EQ(Bible(), before);

  Restart();
  hc().Keys("Up s Enter Space");
  EditBible();  // the browser has ended: no key is asked for any more
  EXPECT_EQ(Bible(), before);
  EXPECT_FALSE(HostExists("RU_Zedov.$$$"));
  EXPECT_TRUE(console::KeyPressed()) << "the key that closed the panel is left for the next reader";
}

// S Enter in the result browser: "Plus de place !" and a key wait, then the
// browser ends with the catalogue as it was.
TEST_P(DiskFullTest, DeletingTheHitsSaysPlusDePlaceAndKeepsEveryRecord) {
  WriteBible(Sixteen());
  const std::string before = Bible();
  Exhaust(0, 300);
  std::string screen = ScreenWhenKeysRunOut("r f0 Esc Enter s Enter", [] { EditBible(); });
  EXPECT_THAT(screen, HasSubstr("Plus de place !"));
  EXPECT_EQ(Bible(), before);

  Restart();
  hc().Keys("r f0 Esc Enter s Enter Space");
  EditBible();
  EXPECT_EQ(Bible(), before);
  EXPECT_FALSE(HostExists("RU_Zedov.$$$"));
}

// T N Enter: the sorted order cannot be written; code 11, and the catalogue
// holds the same records (here: the old order, since nothing was replaced).
TEST_P(DiskFullTest, ASortThatCannotBeWrittenShowsCode11AndLosesNoRecord) {
  WriteBible(Sixteen());
  const std::string before = Bible();
  Exhaust(0, 1000);
  std::string screen = ScreenWhenKeysRunOut("t n Enter", [] { EditBible(); });
  EXPECT_THAT(screen, HasSubstr(" Plus de  PLACE DISQUE"));

  Restart();
  hc().Keys("t n Enter Space Space Esc");
  EditBible();
  std::vector<std::string> was = RecordsOf(before), now = RecordsOf(Bible());
  ASSERT_EQ(Bible().size(), before.size());
  std::vector<std::string> sorted = was;
  std::sort(sorted.begin(), sorted.end(),
            [](const std::string& a, const std::string& b) { return a.substr(1, 12) < b.substr(1, 12); });
  EXPECT_TRUE(now == was || now == sorted) << "a mixture of two orders";
  std::sort(now.begin(), now.end());
  std::sort(was.begin(), was.end());
  EXPECT_EQ(now, was) << "every record exactly once";
  EXPECT_FALSE(HostExists("RU_Zedov.$$$"));
}

// I Enter: HP_LISTE.PRN cannot be written; the program ends with a fatal
// error (disk full), the catalogue untouched.
TEST_P(DiskFullTest, AListingThatCannotBeWrittenIsAFatalDiskFull) {
  WriteBible(Sixteen());
  const std::string before = Bible();
  Exhaust(0, 100);
  EXPECT_EQ(FatalNumber("i Enter", [] { EditBible(); }), dos::DiskFull);
  EXPECT_EQ(Bible(), before);
}

// Alt S: HP_STAT.PRN cannot be written; a fatal disk full, the catalogue
// untouched.
TEST_P(DiskFullTest, AStatisticsReportThatCannotBeWrittenIsAFatalDiskFull) {
  WriteBible(Sixteen());
  const std::string before = Bible();
  Exhaust(0, 100);
  EXPECT_EQ(FatalNumber("", [] { WriteStatistics(); }), dos::DiskFull);
  EXPECT_EQ(Bible(), before);
}

// Alt M with no room for LISTE_HP.$$$: code 11 once, at the first entry
// that cannot be written; the scan stops there and the update ends without
// a question, the scan list taken away and the catalogue as it was.
TEST_P(DiskFullTest, AScanListThatCannotBeWrittenStopsTheScanAfterOnePanel) {
  for (int i = 4; i <= 9; ++i) TreeFile("HP48/UTIL/NEW" + std::to_string(i) + ".BIN", BinObject(300));
  WriteBible(Sixteen());
  const std::string before = Bible();
  Exhaust(0, 0);
  std::string screen = ScreenWhenKeysRunOut("", [] { UpdateBible(); });
  EXPECT_THAT(screen, HasSubstr(" Plus de  PLACE DISQUE"));

  Restart();
  hc().Keys("x O O x");
  UpdateBible();
  EXPECT_EQ(hc().KeysLeft(), 3u) << "one panel for nine files, and nothing asked after it";
  EXPECT_EQ(Bible(), before);
  EXPECT_FALSE(HostExists("LISTE_HP.$$$"));
}

// Alt M O with room for the scan list but not for the new records: the
// append is cut short, the program ends with a fatal disk full, and the old
// records are all there, unchanged, in front of whatever got written.
TEST_P(DiskFullTest, AnUpdateThatRunsOutWhileAppendingKeepsTheOldRecords) {
  WriteBible(Sixteen());
  const std::string before = Bible();
  Exhaust(1, 3 * kScanEntrySize + 100);
  EXPECT_EQ(FatalNumber("O O x", [] { UpdateBible(); }), dos::DiskFull);
  std::string after = Bible();
  EXPECT_EQ(after.substr(0, before.size()), before);
  EXPECT_LT(after.size(), before.size() + 3 * sizeof(BibleRecord)) << "the disk was full before the last record";
  EXPECT_EQ(after.size() % sizeof(BibleRecord), 0u) << "a piece of a record is left at the end";
  EXPECT_TRUE(HostExists("LISTE_HP.$$$")) << "still there when the program has not ended yet";
  base::RunExitHooks();  // the fatal error ends the program
  EXPECT_FALSE(HostExists("LISTE_HP.$$$"));
  EXPECT_EQ(Bible(), after);
}

}  // namespace
