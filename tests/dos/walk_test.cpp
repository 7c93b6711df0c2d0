// The walk of a folder's files: the entries the search gives, in its order,
// each file described from its open descriptor with its first bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "drive_fixture.h"

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

struct Walked {
  int Error = dos::Ok;
  dos::FolderId Id;
  std::vector<dos::WalkEntry> Entries;
};

// Asks for the description of every file, whatever its first bytes.
bool Always(const uint8_t*, uint32_t) { return true; }

// Runs a whole walk and copies each entry out, as the same WalkEntry is filled again on every
// turn. When the folder does not open, Error says why and Entries stays empty.
Walked Walk(const std::string& folder, uint8_t mask, uint32_t headBytes, dos::DescribeIf describe = Always) {
  Walked w;
  dos::FolderWalk walk;
  w.Error = dos::OpenFolderWalk(walk, folder, mask, w.Id);
  if (w.Error != dos::Ok) return w;
  for (dos::WalkEntry e; dos::NextWalkEntry(walk, e, headBytes, describe);) w.Entries.push_back(e);
  return w;
}

Names NamesOf(const Walked& w) {
  Names n;
  for (const dos::WalkEntry& e : w.Entries) n.push_back(e.Name);
  return n;
}

}  // namespace

TEST_F(DriveD, AWalkGivesTheSearchsEntriesWithoutTheDots) {
  tmp_.Write("hp/zz.txt", "12345");
  tmp_.Write("hp/Beta.hp", "");
  tmp_.Write("hp/alpha long name.txt", "HPHP48-W");
  tmp_.Write("hp/.hidden", "x");
  tmp_.Mkdir("hp/GAMES");
  tmp_.Mkdir("hp/.cache");
  for (uint8_t mask : {uint8_t{dos::Directory}, uint8_t{dos::AnyFile}, uint8_t{0}}) {
    Names search = Listing("D:\\HP\\*.*", mask);
    // The search's dot names are dropped before comparing, since a walk does not give them.
    search.erase(std::remove_if(search.begin(), search.end(), [](const std::string& n) { return n[0] == '.'; }),
                 search.end());
    EXPECT_EQ(NamesOf(Walk("D:\\HP", mask, 10)), search) << "mask " << int{mask};
  }
  Walked w = Walk("d:/hp", dos::Directory, 4);
  ASSERT_EQ(w.Error, dos::Ok);
  // The order fits the bytes of the names on disk, capitals before small letters: Beta.hp, GAMES,
  // alpha long name.txt, zz.txt. The indexes used below depend on it.
  ASSERT_EQ(NamesOf(w), (Names{"BETA.HP", "GAMES", "ALPHAL~1.TXT", "ZZ.TXT"}));
  EXPECT_TRUE(w.Entries[1].IsDir);
  EXPECT_FALSE(w.Entries[1].Opened);
  const dos::WalkEntry& empty = w.Entries[0];
  EXPECT_TRUE(empty.Opened);
  EXPECT_EQ(empty.HeadLen, 0u) << "an empty file is not read";
  const dos::WalkEntry& object = w.Entries[2];
  // Four bytes were asked for, so the head stops there while Size still gives all 8.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(object.Head), object.HeadLen), "HPHP");
  EXPECT_EQ(object.Size, 8);
  struct stat st {};
  ASSERT_EQ(stat((tmp_.Path() + "/hp/zz.txt").c_str(), &st), 0);
  EXPECT_EQ(w.Entries[3].Time, dos::PackTime(st.st_mtime));
  EXPECT_EQ(w.Entries[3].HeadLen, 4u);
  // Mask 0 leaves out GAMES, so ZZ.TXT moves from index 3 to 2.
  EXPECT_EQ(Walk("D:\\HP", 0, 64).Entries.at(2).HeadLen, 5u) << "a short file gives what it has, at most 16";
  // The callback gets the bytes really read: the empty file fails on count, "1234" on its first
  // byte, and only "HPHP" passes.
  auto objects = [](const uint8_t* head, uint32_t count) { return count == 4 && head[0] == 'H'; };
  Walked some = Walk("D:\\HP", 0, 4, objects);
  ASSERT_EQ(some.Entries.size(), 3u);
  EXPECT_TRUE(some.Entries[1].Described);
  EXPECT_EQ(some.Entries[1].Size, 8);
  EXPECT_FALSE(some.Entries[2].Described) << "first bytes that do not ask for it";
  // The file holds 5 bytes; Size keeps its 0 because nothing was described, so check Described
  // before using it.
  EXPECT_EQ(some.Entries[2].Size, 0);
  EXPECT_TRUE(some.Entries[2].Opened);

  dos::FolderId id;
  ASSERT_TRUE(dos::GetFolderId("D:\\HP", id));
  // Two spellings of the path, d:/hp and D:\HP, must give one id.
  EXPECT_EQ(w.Id, id);
}

TEST_F(DriveD, AWalkFollowsLinksAndLeavesOutWhatIsNoFile) {
  tmp_.Write("hp/real.bin", "HPHP48-X");
  tmp_.Mkdir("hp/sub");
  fs::create_symlink(tmp_.Path() + "/hp/real.bin", tmp_.Path() + "/hp/link.bin");
  fs::create_symlink(tmp_.Path() + "/hp/sub", tmp_.Path() + "/linked");
  ASSERT_EQ(mkfifo((tmp_.Path() + "/hp/pipe").c_str(), 0600), 0);
  Walked w = Walk("D:\\HP", dos::Directory, 10);
  // The FIFO is missing from the list, while the link stands under its own name.
  ASSERT_EQ(NamesOf(w), (Names{"LINK.BIN", "REAL.BIN", "SUB"}));
  // Ten bytes asked for, 8 there: the head read through the link is that of real.bin.
  EXPECT_EQ(w.Entries[0].HeadLen, 8u);
  dos::FolderId sub;
  ASSERT_TRUE(dos::GetFolderId("D:\\HP\\SUB", sub));
  EXPECT_EQ(Walk("D:\\LINKED", 0, 10).Id, sub) << "a linked folder is the folder it leads to";
  if (geteuid() != 0) {  // root reads anything
    // Index 1 below is REAL.BIN. The entry count must stay at 3, so losing read permission may not
    // drop a file from the walk.
    chmod((tmp_.Path() + "/hp/real.bin").c_str(), 0);
    Walked locked = Walk("D:\\HP", dos::Directory, 10);
    ASSERT_EQ(locked.Entries.size(), 3u);
    EXPECT_FALSE(locked.Entries[1].Opened) << "a file that cannot be read is given, unopened";
  }
}

TEST_F(DriveD, AWalkOfWhatIsNoFolderFails) {
  tmp_.Write("a.txt", "");
  dos::FolderWalk walk;
  dos::FolderId id;
  EXPECT_EQ(dos::OpenFolderWalk(walk, "D:\\MISSING", 0, id), dos::PathNotFound);
  EXPECT_EQ(dos::OpenFolderWalk(walk, "D:\\A.TXT", 0, id), dos::PathNotFound);
  EXPECT_EQ(dos::OpenFolderWalk(walk, "Q:\\", 0, id), dos::InvalidDrive);
  dos::WalkEntry e;
  // After failed opens the walk must simply have no entries, so a caller's loop ends at once.
  EXPECT_FALSE(dos::NextWalkEntry(walk, e, 10, Always));
}
