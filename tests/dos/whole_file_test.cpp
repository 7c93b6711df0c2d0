// Reading a whole file in one piece, and an open by a name the folder's
// kept listing holds: what is on the disk now decides, never the listing.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "drive_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string ReadThroughOpen(const char* path) {
  dos::File f;
  if (dos::Open(f, path, dos::Mode::Read) != dos::Ok) return "(not opened)";
  std::string buf(64, '\0');
  uint32_t done = 0;
  dos::Read(f, buf.data(), 64, done);
  return buf.substr(0, done);
}

// The folder as listed a while ago, so that its listing is kept and the
// next look-up goes by it.
void ListedLongAgo(const std::string& folder, const char* pattern) {
  fs::last_write_time(folder, fs::last_write_time(folder) - std::chrono::seconds(10));
  dos::SearchRec rec;
  ASSERT_EQ(dos::FindFirst(pattern, dos::AnyFile, rec), dos::Ok);
}

}  // namespace

TEST_F(DriveD, ReadWholeFileGivesWhatOpenAndReadGive) {
  tmp_.Write("Pictures/My Picture.hp", "HPHP48-R picture");
  tmp_.Write("Pictures/empty.hp", "");
  tmp_.Write("Pictures/big.hp", std::string(100, 'x'));
  struct Case {
    const char* Path;
    int Error;
    uint64_t Size;
    std::string Bytes;
  } cases[] = {
      {"D:\\PICTURES\\MYPICT~1.HP", dos::Ok, 16, "HPHP48-R picture"},
      {"d:/pictures/my picture.HP", dos::Ok, 16, "HPHP48-R picture"},
      {"D:\\Pictures\\My Picture.hp", dos::Ok, 16, "HPHP48-R picture"},
      {"D:\\PICTURES\\EMPTY.HP", dos::Ok, 0, ""},
      {"D:\\PICTURES\\BIG.HP", dos::Ok, 100, ""},  // more than the 64 asked for: left unread
      {"D:\\PICTURES\\NONE.HP", dos::FileNotFound, 0, ""},
      {"D:\\NOWHERE\\BIG.HP", dos::PathNotFound, 0, ""},
      {"D:\\PICTURES", dos::AccessDenied, 0, ""},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes{'?'};
    uint64_t size = 7;
    EXPECT_EQ(dos::ReadWholeFile(c.Path, 64, bytes, size), c.Error) << c.Path;
    EXPECT_EQ(size, c.Size) << c.Path;
    EXPECT_EQ(Text(bytes), c.Bytes) << c.Path;
  }
}

// The listing kept for the folder names PICT.HP, which then changes on
// the disk: gone (its other-case sibling is what the name means now),
// become a folder, become a FIFO (never shown, so the sibling again).
TEST_F(DriveD, OpenByAKeptNameFollowsTheDiskNotTheListing) {
  struct Change {
    const char* What;
    void (*Make)(const std::string& entry);
    int Error;
    std::string Bytes;
  } changes[] = {
      {"erased", [](const std::string&) {}, dos::Ok, "sibling"},
      {"a folder", [](const std::string& e) { fs::create_directory(e); }, dos::AccessDenied, ""},
      {"a FIFO", [](const std::string& e) { mkfifo(e.c_str(), 0600); }, dos::Ok, "sibling"},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.What);
    fs::remove_all(tmp_.Path() + "/Case");
    tmp_.Write("Case/Pict.hp", "sibling");
    const std::string entry = tmp_.Write("Case/PICT.HP", "exact");
    ListedLongAgo(tmp_.Path() + "/Case", "D:\\CASE\\*.*");
    EXPECT_EQ(ReadThroughOpen("D:\\CASE\\PICT.HP"), "exact");
    fs::remove(entry);
    c.Make(entry);
    std::vector<uint8_t> bytes;
    uint64_t size = 0;
    EXPECT_EQ(dos::ReadWholeFile("D:\\CASE\\PICT.HP", 64, bytes, size), c.Error);
    EXPECT_EQ(Text(bytes), c.Bytes);
    EXPECT_EQ(ReadThroughOpen("D:\\CASE\\PICT.HP"), c.Error == dos::Ok ? c.Bytes : "(not opened)");
  }
}
