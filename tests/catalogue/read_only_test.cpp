// A catalogue that can only be read (a read-only file system, or a file
// without write permission): Alt R browses it, searches and lists it; the
// commands that would change it show code 0 and change nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "editor_fixture.h"
#include "support/fault_fs.h"

namespace {

using ::testing::HasSubstr;

std::vector<BibleRecord> Three() { return {Named("B.ASC", "AUT"), Named("C.ASC"), Named("A.ASC", "AUT")}; }

class ReadOnlyCatalogueTest : public EditorTest {
 protected:
  // RU_Zedov in the start folder is a link to a file no one can write: on
  // a file system mounted read-only (root writes any file), or a file of
  // mode 0444 for other users. The start folder itself stays writable.
  void SetUp() override {
    EditorTest::SetUp();
    std::string bytes;
    for (const BibleRecord& r : Three()) bytes += Bytes(r);
    if (geteuid() == 0) {
      fs_ = std::make_unique<SmallFs>();
      if (!fs_->Mounted()) GTEST_SKIP() << fs_->Why();
      target_ = fs_->Path() + "/RU_Zedov";
      WriteHostFile(target_, bytes);
      ASSERT_TRUE(fs_->RemountReadOnly());
    } else {
      target_ = tmp().Write("elsewhere/RU_Zedov", bytes);
      chmod(target_.c_str(), 0444);
    }
    ASSERT_EQ(symlink(target_.c_str(), (tmp().Path() + "/RU_Zedov").c_str()), 0);
    before_ = ReadHostFile(target_);
  }
  void TearDown() override {
    EditorTest::TearDown();
    fs_.reset();
  }
  // The catalogue as stored, read through the link.
  std::string Now() const { return ReadHostFile(target_); }

  std::string before_;

 private:
  std::unique_ptr<SmallFs> fs_;
  std::string target_;
};

TEST_F(ReadOnlyCatalogueTest, BrowsingSearchingAndListingWork) {
  Run("Up Up Esc");
  EXPECT_EQ(Counter(), "0003/0003");
  EXPECT_EQ(Win(11, 1, 12), "A.ASC       ");

  Start(25);
  Run("r Down Down AUT Esc Enter Up Esc Esc");
  EXPECT_EQ(HitList, (std::vector<uint32_t>{1, 3}));

  Start(25);
  Run("i Enter x Esc");
  EXPECT_THAT(tmp().Read("HP_LISTE.PRN"), HasSubstr("C.ASC"));
  EXPECT_EQ(Now(), before_);
}

// Each command that would write shows code 0 over the browser, which then
// goes on where it was (the key after the panel's is the browser's).
TEST_F(ReadOnlyCatalogueTest, EditDeleteAndSortShowCode0AndChangeNothing) {
  const struct {
    const char* What;
    const char* Keys;  // up to the key that starts the command
    const char* Out;   // the keys that leave after the panel's
  } cases[] = {
      {"edit", "Up e", "Esc"},
      {"delete the record shown", "Up s", "Esc"},
      {"sort", "Up t", "Esc"},
      {"delete the hits of a search", "r Esc Enter Up s", "Esc Esc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Start(25);
    hc().Keys(c.Keys);
    try {
      EditBible();
      ADD_FAILURE() << "no panel";
    } catch (const console::headless::ScriptExhausted& e) {
      EXPECT_THAT(e.what(), HasSubstr("Protection ECRITURE !"));
    }
    Start(25);
    Run(std::string(c.Keys) + " x " + c.Out);
    EXPECT_EQ(Counter(), "0002/0003") << "the browser went on at the record shown";
    EXPECT_EQ(Now(), before_);
  }
}

}  // namespace
