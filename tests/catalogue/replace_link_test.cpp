// A catalogue rewritten by a deletion or a sort, where RU_Zedov is a link
// and the user keeps a file named as a work file would be: the link stays a
// link, its target gets the new catalogue with its permission bits, and no
// other file is touched.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "editor_fixture.h"

namespace {

namespace fs = std::filesystem;

std::vector<BibleRecord> Three() { return {Named("C.ASC", "AUT"), Named("A.ASC"), Named("B.ASC", "AUT")}; }

class LinkedCatalogueTest : public EditorTest {
 protected:
  void Link() {
    std::string bytes;
    for (const BibleRecord& r : Three()) bytes += Bytes(r);
    target_ = tmp().Write("real/bible.dat", bytes);
    chmod(target_.c_str(), 0640);
    ASSERT_EQ(symlink("real/bible.dat", (tmp().Path() + "/RU_Zedov").c_str()), 0);
    tmp().Write("RU_Zedov.$$$", "the user's own file");
  }
  std::vector<std::string> TargetNames() const {
    std::vector<std::string> out;
    std::string bytes = tmp().Read("real/bible.dat");
    for (size_t i = 0; i + sizeof(BibleRecord) <= bytes.size(); i += sizeof(BibleRecord)) {
      BibleRecord r;
      std::memcpy(&r, bytes.data() + i, sizeof r);
      out.push_back(NameOf(r));
    }
    return out;
  }
  std::string target_;
};

TEST_F(LinkedCatalogueTest, DeletionsAndTheSortReplaceTheLinksTarget) {
  const struct {
    const char* What;
    const char* Keys;
    std::vector<std::string> Names;
  } cases[] = {
      {"delete the record shown", "Up s Enter Esc", {"C.ASC", "B.ASC"}},
      {"delete the hits of a search", "r Down Down AUT Esc Enter s Enter", {"A.ASC"}},
      {"sort by name", "t n Enter x Esc", {"A.ASC", "B.ASC", "C.ASC"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Start(25);
    fs::remove(tmp().Path() + "/RU_Zedov");
    Link();
    Run(c.Keys);
    EXPECT_TRUE(fs::is_symlink(tmp().Path() + "/RU_Zedov"));
    EXPECT_EQ(TargetNames(), c.Names);
    struct stat st {};
    ASSERT_EQ(stat(target_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(tmp().Read("RU_Zedov.$$$"), "the user's own file");
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(tmp().Path() + "/real")) entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1u) << "a work file left beside the target";
  }
}

}  // namespace
