#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include "drive_fixture.h"

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

TEST_F(DriveD, SubfolderListsDotsFirstThenByteOrder) {
  tmp_.Write("hp/zz.txt", "12345");
  tmp_.Write("hp/Beta.hp", "");
  tmp_.Write("hp/alpha long name.txt", "");
  tmp_.Mkdir("hp/GAMES");
  EXPECT_EQ(Listing("D:\\HP\\*.*"), (Names{".", "..", "BETA.HP", "GAMES", "ALPHAL~1.TXT", "ZZ.TXT"}));
  // The root of a drive has no dot entries.
  EXPECT_EQ(Listing("D:\\*.*"), (Names{"HP"}));
  // Without the folder bit, folders (and the dots) are left out.
  EXPECT_EQ(Listing("D:\\HP\\*.*", dos::Archive | dos::ReadOnly), (Names{"BETA.HP", "ALPHAL~1.TXT", "ZZ.TXT"}));
  EXPECT_EQ(Listing("D:\\HP\\*.TXT"), (Names{"ALPHAL~1.TXT", "ZZ.TXT"}));
  EXPECT_EQ(Listing("d:/hp/z?.*"), (Names{"ZZ.TXT"}));
}

TEST_F(DriveD, SearchRecordsCarryAttributesSizeAndTime) {
  tmp_.Write("data.bin", std::string(1234, 'x'));
  tmp_.Mkdir("sub");
  fs::last_write_time(tmp_.Path() + "/data.bin", fs::file_time_type::clock::now());
  dos::SearchRec rec;
  ASSERT_EQ(dos::FindFirst("D:\\DATA.BIN", dos::AnyFile, rec), dos::Ok);
  EXPECT_EQ(rec.Name, "DATA.BIN");
  EXPECT_EQ(rec.HostName, "data.bin");
  EXPECT_EQ(rec.Attr, dos::Archive);
  EXPECT_EQ(rec.Size, 1234);
  struct stat st {};
  ASSERT_EQ(stat((tmp_.Path() + "/data.bin").c_str(), &st), 0);
  EXPECT_EQ(rec.Time, dos::PackTime(st.st_mtime));
  EXPECT_EQ(dos::FindNext(rec), dos::NoMoreFiles);
  ASSERT_EQ(dos::FindFirst("D:\\SUB", dos::Directory, rec), dos::Ok);
  EXPECT_EQ(rec.Attr, dos::Directory);
  EXPECT_EQ(rec.Size, 0);
  if (geteuid() != 0) {  // root may write anything
    chmod((tmp_.Path() + "/data.bin").c_str(), 0444);
    ASSERT_EQ(dos::FindFirst("D:\\data.bin", dos::AnyFile, rec), dos::Ok);
    EXPECT_EQ(rec.Attr, dos::Archive | dos::ReadOnly);
  }
}

TEST_F(DriveD, HiddenEntriesNeedTheHiddenBit) {
  tmp_.Write(".bashrc", "");
  tmp_.Mkdir(".config");
  tmp_.Write("plain.txt", "");
  EXPECT_EQ(Listing("D:\\*.*", 0x31), (Names{"PLAIN.TXT"}));
  EXPECT_EQ(Listing("D:\\*.*", dos::AnyFile), (Names{"BASHRC~1", "CONFIG~1", "PLAIN.TXT"}));
  dos::SearchRec rec;
  ASSERT_EQ(dos::FindFirst("D:\\.config", dos::AnyFile, rec), dos::Ok);
  EXPECT_EQ(rec.Attr, dos::Directory | dos::Hidden);
}

TEST_F(DriveD, SpecialFilesNeverListedAndLinksShowTheirTarget) {
  ASSERT_EQ(mkfifo((tmp_.Path() + "/pipe").c_str(), 0600), 0);
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string sock = tmp_.Path() + "/sock";
  if (sock.size() < sizeof addr.sun_path) {
    sock.copy(addr.sun_path, sock.size());
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  }
  close(s);
  tmp_.Mkdir("target");
  tmp_.Write("file.txt", "abc");
  fs::create_directory_symlink(tmp_.Path() + "/target", tmp_.Path() + "/dirlink");
  fs::create_symlink(tmp_.Path() + "/file.txt", tmp_.Path() + "/filelink");
  fs::create_symlink(tmp_.Path() + "/nothing", tmp_.Path() + "/dangling");
  EXPECT_EQ(Listing("D:\\*.*"), (Names{"DIRLINK", "FILE.TXT", "FILELINK", "TARGET"}));
  dos::SearchRec rec;
  ASSERT_EQ(dos::FindFirst("D:\\DIRLINK", dos::AnyFile, rec), dos::Ok);
  EXPECT_EQ(rec.Attr, dos::Directory);
  ASSERT_EQ(dos::FindFirst("D:\\FILELINK", dos::AnyFile, rec), dos::Ok);
  EXPECT_EQ(rec.Size, 3);
  // The FIFO can be neither opened nor replaced (opening it would hang).
  dos::File f;
  EXPECT_EQ(dos::Open(f, "D:\\PIPE", dos::Mode::Read), dos::FileNotFound);
  EXPECT_NE(dos::Create(f, "D:\\pipe"), dos::Ok);
  // Creating through a dangling link must not create its target.
  EXPECT_NE(dos::Create(f, "D:\\dangling"), dos::Ok);
  EXPECT_FALSE(tmp_.Exists("nothing"));
}

TEST_F(DriveD, SearchErrors) {
  dos::SearchRec rec;
  EXPECT_EQ(dos::FindFirst("D:\\MISSING\\*.*", dos::AnyFile, rec), dos::PathNotFound);
  EXPECT_EQ(dos::FindFirst("D:\\*.XYZ", dos::AnyFile, rec), dos::NoMoreFiles);
  tmp_.Write("a.txt", "");
  EXPECT_EQ(dos::FindFirst("D:\\A.TXT\\*.*", dos::AnyFile, rec), dos::PathNotFound);
  ASSERT_EQ(dos::FindFirst("D:\\*.*", dos::AnyFile, rec), dos::Ok);
  EXPECT_EQ(dos::FindNext(rec), dos::NoMoreFiles);
  EXPECT_EQ(dos::FindNext(rec), dos::NoMoreFiles);
}

// Six hundred entries: all listed, in order, numbered past 9 and 99.
TEST_F(DriveD, LargeFolder) {
  for (int i = 0; i < 600; ++i) tmp_.Write("hp/program number " + std::to_string(1000 + i) + ".hp", "");
  Names names = Listing("D:\\HP\\*.*", 0x31);
  ASSERT_EQ(names.size(), 602u);  // with "." and ".."
  EXPECT_EQ(names[2], "PROGRA~1.HP");
  EXPECT_EQ(names[11], "PROGR~10.HP");
  EXPECT_EQ(names[601], "PROG~600.HP");
  dos::File f;
  EXPECT_EQ(dos::Open(f, "D:\\HP\\PROG~600.HP", dos::Mode::Read), dos::Ok);
  EXPECT_EQ(f.HostName, tmp_.Path() + "/hp/program number 1599.hp");
}

// A search takes the folder's names at FindFirst and describes each entry
// when it hands it out: one removed meanwhile, or turned into a FIFO, is
// never handed out, and a size is the size at that moment.
TEST_F(DriveD, EntriesAreDescribedWhenHandedOut) {
  for (const char* name : {"a.txt", "b.txt", "c.txt", "e.txt"}) tmp_.Write(std::string("hp/") + name, "12345");
  dos::SearchRec rec;
  ASSERT_EQ(dos::FindFirst("D:\\HP\\*.TXT", 0, rec), dos::Ok);
  EXPECT_EQ(rec.Name, "A.TXT");
  fs::remove(tmp_.Path() + "/hp/b.txt");
  fs::remove(tmp_.Path() + "/hp/c.txt");
  ASSERT_EQ(mkfifo((tmp_.Path() + "/hp/c.txt").c_str(), 0644), 0);
  tmp_.Write("hp/e.txt", "1234567890");
  ASSERT_EQ(dos::FindNext(rec), dos::Ok);
  EXPECT_EQ(rec.Name, "E.TXT");
  EXPECT_EQ(rec.Size, 10);
  EXPECT_EQ(dos::FindNext(rec), dos::NoMoreFiles);
}

// A link back to a folder on the way would make the tree endless: it is not
// shown, while other links to folders are.
TEST_F(DriveD, LinksThatLoopBackAreNotListed) {
  tmp_.Mkdir("a/b");
  tmp_.Mkdir("other");
  fs::create_directory_symlink(tmp_.Path() + "/a", tmp_.Path() + "/a/b/up");
  fs::create_directory_symlink("..", tmp_.Path() + "/a/b/parent");
  fs::create_directory_symlink(".", tmp_.Path() + "/a/b/self");
  fs::create_directory_symlink(tmp_.Path() + "/other", tmp_.Path() + "/a/b/side");
  EXPECT_EQ(Listing("D:\\A\\B\\*.*"), (Names{".", "..", "SIDE"}));
  EXPECT_EQ(dos::ChangeFolder("D:\\A\\B\\UP"), dos::PathNotFound);
}

// Names of a folder that has not changed for a while are kept between
// look-ups; a change on the host must still be seen at once.
TEST_F(DriveD, HostChangesAreSeenAfterLookups) {
  tmp_.Write("hp/Old Name.hp", "1");
  auto settle = [&] {
    fs::last_write_time(tmp_.Path() + "/hp", fs::file_time_type::clock::now() - std::chrono::hours(1));
  };
  settle();
  dos::File f;
  ASSERT_EQ(dos::Open(f, "D:\\HP\\OLDNAM~1.HP", dos::Mode::Read), dos::Ok);
  tmp_.Write("hp/another name.hp", "2");
  fs::rename(tmp_.Path() + "/hp/Old Name.hp", tmp_.Path() + "/hp/Zed Name.hp");
  EXPECT_EQ(dos::Open(f, "D:\\HP\\OLDNAM~1.HP", dos::Mode::Read), dos::FileNotFound);
  EXPECT_EQ(dos::Open(f, "D:\\HP\\ZEDNAM~1.HP", dos::Mode::Read), dos::Ok);
  EXPECT_EQ(dos::Open(f, "D:\\HP\\ANOTHE~1.HP", dos::Mode::Read), dos::Ok);
  settle();
  ASSERT_EQ(dos::Open(f, "D:\\HP\\ZEDNAM~1.HP", dos::Mode::Read), dos::Ok);
  ASSERT_EQ(dos::Erase("D:\\HP\\ZEDNAM~1.HP"), dos::Ok);
  EXPECT_EQ(dos::Open(f, "D:\\HP\\ZEDNAM~1.HP", dos::Mode::Read), dos::FileNotFound);
}
