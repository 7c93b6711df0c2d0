#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "drive_fixture.h"
#include "base/exit.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> HostNames(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::string ReadAll(dos::File& f, uint32_t records) {
  std::string buf(records * f.RecSize, '\0');
  uint32_t done = 0;
  EXPECT_EQ(dos::Read(f, buf.data(), records, done), dos::Ok);
  buf.resize(done * f.RecSize);
  return buf;
}

}  // namespace

TEST_F(DriveD, OpenByHostNameOrAliasInAnyCase) {
  tmp_.Write("Some Folder/My Program.hp", "HPHP48");
  tmp_.Write("Some Folder/readme.txt", "r");
  const char* paths[] = {"D:\\SOMEFO~1\\MYPROG~1.HP", "d:\\somefo~1\\myprog~1.hp", "D:/Some Folder/My Program.hp",
                         "D:\\SOME FOLDER\\MY PROGRAM.HP", "\\some folder\\my program.HP"};
  for (const char* p : paths) {
    dos::File f;
    ASSERT_EQ(dos::Open(f, p, dos::Mode::Read), dos::Ok) << p;
    EXPECT_EQ(ReadAll(f, 10), "HPHP48") << p;
  }
  dos::File f;
  EXPECT_EQ(dos::Open(f, "D:\\SOMEFO~1\\README.TXT", dos::Mode::Read), dos::Ok);
  EXPECT_EQ(dos::Open(f, "D:\\SOMEFO~1\\README.   ", dos::Mode::Read), dos::FileNotFound);
  EXPECT_EQ(dos::Open(f, "D:\\NOWHERE\\README.TXT", dos::Mode::Read), dos::PathNotFound);
  EXPECT_EQ(dos::Open(f, "D:\\SOMEFO~1", dos::Mode::Read), dos::AccessDenied);
  EXPECT_FALSE(f.IsOpen());
}

// Root may write any file, so as root the checks run in a child that has
// given up its rights.
TEST_F(DriveD, ReadOnlyFileCanBeRead) {
  std::string path = tmp_.Write("locked.dat", "data");
  chmod(path.c_str(), 0444);
  auto check = []() -> int {  // 0, or the number of the check that failed
    dos::File f;
    if (dos::Open(f, "LOCKED.DAT", dos::Mode::Read) != dos::Ok) return 1;
    char buf[8];
    uint32_t done = 0;
    if (dos::Read(f, buf, 8, done) != dos::Ok || done != 4 || std::memcmp(buf, "data", 4) != 0) return 2;
    if (dos::Open(f, "LOCKED.DAT", dos::Mode::ReadWrite) != dos::AccessDenied) return 3;
    if (dos::Create(f, "locked.dat") != dos::AccessDenied) return 4;
    dos::SearchRec rec;
    if (dos::FindFirst("LOCKED.DAT", dos::AnyFile, rec) != dos::Ok || rec.Attr != (dos::Archive | dos::ReadOnly))
      return 5;
    return 0;
  };
  if (geteuid() != 0) {
    EXPECT_EQ(check(), 0);
  } else {
    chmod(tmp_.Path().c_str(), 0755);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      alarm(30);  // a hang ends the child, and the test fails
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
      dos::InitDrives();
      _exit(check());
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  EXPECT_EQ(tmp_.Read("locked.dat"), "data");
}

TEST_F(DriveD, CreateRefusesNamesThatAreNotFileNames) {
  tmp_.Mkdir("hp");
  std::string longName(256, 'a');
  const char* refused[] = {"D:\\HP\\",
                           "D:\\HP\\.",
                           "D:\\HP\\..",
                           "D:\\HP\\D:X",
                           ("D:\\HP\\A\x01"
                            "B"),
                           "D:\\HP\\   ",
                           "D:\\HP\\...",
                           "D:\\HP\\*.TXT",
                           "D:",
                           ""};
  dos::File f;
  for (const char* name : refused) EXPECT_EQ(dos::Create(f, name), dos::InvalidName) << name;
  EXPECT_EQ(dos::Create(f, "D:\\HP\\" + longName), dos::InvalidName);
  EXPECT_EQ(dos::Create(f, "D:\\HP\\NOPE\\A.TXT"), dos::PathNotFound);
  EXPECT_EQ(HostNames(tmp_.Path()), (std::vector<std::string>{"hp"}));
  EXPECT_TRUE(HostNames(tmp_.Path() + "/hp").empty());
}

TEST_F(DriveD, CreateReplacesTheEntryTheNameMapsTo) {
  tmp_.Write("readme.txt", "old contents");
  tmp_.Write("Long File Name.txt", "old");
  dos::File f;
  uint32_t done = 0;
  ASSERT_EQ(dos::Create(f, "D:\\README.TXT"), dos::Ok);
  ASSERT_EQ(dos::Write(f, "new", 3, done), dos::Ok);
  dos::Close(f);
  ASSERT_EQ(dos::Create(f, "LONGFI~1.TXT"), dos::Ok);
  dos::Close(f);
  // A new name keeps the characters given, CP437 made UTF-8 for the host;
  // trailing blanks and a final dot go as DOS reads the name.
  ASSERT_EQ(dos::Create(f, "RU_Zedov"), dos::Ok);
  ASSERT_EQ(dos::Create(f, "caf\x82 list.TXT  "), dos::Ok);
  ASSERT_EQ(dos::Create(f, "PLAIN.   "), dos::Ok);
  dos::Close(f);
  EXPECT_EQ(HostNames(tmp_.Path()), (std::vector<std::string>{"Long File Name.txt", "PLAIN", "RU_Zedov",
                                                              "caf\xC3\xA9 list.TXT", "readme.txt"}));
  EXPECT_EQ(tmp_.Read("readme.txt"), "new");
  EXPECT_EQ(tmp_.Read("Long File Name.txt"), "");
  tmp_.Mkdir("folder");
  EXPECT_EQ(dos::Create(f, "FOLDER"), dos::AccessDenied);
}

// What the kernel is asked for: whatever the entry became since it was
// looked at, CreateNoFollow writes into no link and nothing but a regular
// file of this folder.
TEST_F(DriveD, CreateNoFollowWritesThroughNoLink) {
  TempDir outside;
  const std::string target = outside.Write("TARGET.TXT", "kept");
  fs::create_symlink(target, tmp_.Path() + "/LINK.TXT");
  fs::create_symlink(outside.Path() + "/MADE.TXT", tmp_.Path() + "/DANGLING");
  ASSERT_EQ(mkfifo((tmp_.Path() + "/PIPE").c_str(), 0600), 0);
  tmp_.Mkdir("SUB");
  tmp_.Write("PLAIN.TXT", "old");
  const struct {
    const char* Name;
    dos::EntryKind Kind;
    bool Created;
  } cases[] = {{"LINK.TXT", dos::EntryKind::Other, false}, {"link.txt", dos::EntryKind::Other, false},
               {"DANGLING", dos::EntryKind::Other, false}, {"PIPE", dos::EntryKind::Other, false},
               {"SUB", dos::EntryKind::Folder, false},     {"PLAIN.TXT", dos::EntryKind::File, true},
               {"NEW.TXT", dos::EntryKind::None, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(dos::KindOf(c.Name), c.Kind) << c.Name;
    dos::File f;
    EXPECT_EQ(dos::CreateNoFollow(f, c.Name) == dos::Ok, c.Created) << c.Name;
    EXPECT_EQ(f.IsOpen(), c.Created) << c.Name;
  }
  EXPECT_EQ(outside.Read("TARGET.TXT"), "kept");
  EXPECT_FALSE(outside.Exists("MADE.TXT"));
  EXPECT_EQ(tmp_.Read("PLAIN.TXT"), "");
  EXPECT_TRUE(tmp_.Exists("NEW.TXT"));
  // Create itself still replaces what a link points to (the user's own names).
  dos::File f;
  EXPECT_EQ(dos::Create(f, "LINK.TXT"), dos::Ok);
}

// A link whose target became a FIFO after the folder was listed: the open
// gives AccessDenied at once instead of waiting for a writer. Should it
// wait, the writer opened here after a few seconds ends the wait, and the
// check fails.
TEST_F(DriveD, OpenNeverWaitsOnAFifo) {
  TempDir outside;
  const std::string target = outside.Write("TARGET", "file");
  fs::create_symlink(target, tmp_.Path() + "/LINK.HP");
  // A folder listed a while ago: its listing is kept.
  fs::last_write_time(tmp_.Path(), fs::last_write_time(tmp_.Path()) - std::chrono::seconds(10));
  for (dos::Mode mode : {dos::Mode::Read, dos::Mode::ReadWrite}) {
    fs::remove(target);
    outside.Write("TARGET", "file");
    dos::File f;
    ASSERT_EQ(dos::Open(f, "LINK.HP", mode), dos::Ok);  // listed as a file
    dos::Close(f);
    fs::remove(target);
    ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
    std::atomic<bool> opened{false}, released{false};
    std::thread release([&] {
      for (int i = 0; i < 50 && !opened; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (opened) return;
      int w = open(target.c_str(), O_WRONLY | O_NONBLOCK);
      released = w >= 0;
      if (w >= 0) close(w);
    });
    EXPECT_EQ(dos::Open(f, "LINK.HP", mode), dos::AccessDenied);
    opened = true;
    release.join();
    EXPECT_FALSE(released) << "the open waited for a writer";
  }
}

TEST_F(DriveD, RecordsReadWriteSeekAndSize) {
  dos::File f;
  ASSERT_EQ(dos::Create(f, "RECS.DAT", 10), dos::Ok);
  uint32_t done = 0, n = 0;
  ASSERT_EQ(dos::Write(f, "AAAAAAAAAABBBBBBBBBBCCCCCCCCCC", 3, done), dos::Ok);
  EXPECT_EQ(done, 3u);
  ASSERT_EQ(dos::FilePos(f, n), dos::Ok);
  EXPECT_EQ(n, 3u);
  ASSERT_EQ(dos::Seek(f, 1), dos::Ok);
  EXPECT_EQ(ReadAll(f, 1), "BBBBBBBBBB");
  ASSERT_EQ(dos::Seek(f, 1), dos::Ok);
  ASSERT_EQ(dos::Write(f, "bbbbbbbbbb", 1, done), dos::Ok);
  ASSERT_EQ(dos::FileSize(f, n), dos::Ok);
  EXPECT_EQ(n, 3u);
  ASSERT_EQ(dos::Seek(f, 2), dos::Ok);
  ASSERT_EQ(dos::Truncate(f), dos::Ok);
  ASSERT_EQ(dos::Sync(f), dos::Ok);
  ASSERT_EQ(dos::FileSize(f, n), dos::Ok);
  EXPECT_EQ(n, 2u);
  dos::Close(f);
  EXPECT_EQ(tmp_.Read("RECS.DAT"), "AAAAAAAAAAbbbbbbbbbb");
  // A partial record at the end is not counted.
  tmp_.Write("part.dat", std::string(25, 'p'));
  ASSERT_EQ(dos::Open(f, "PART.DAT", dos::Mode::ReadWrite, 10), dos::Ok);
  ASSERT_EQ(dos::FileSize(f, n), dos::Ok);
  EXPECT_EQ(n, 2u);
  char buf[40];
  ASSERT_EQ(dos::Read(f, buf, 4, done), dos::Ok);
  EXPECT_EQ(done, 2u);
  // A closed file is refused.
  dos::Close(f);
  EXPECT_EQ(dos::Read(f, buf, 1, done), dos::InvalidHandle);
  EXPECT_EQ(dos::Write(f, buf, 1, done), dos::InvalidHandle);
}

TEST_F(DriveD, WriteLimitGivesDiskFullAfterAShortWrite) {
  dos::File f;
  ASSERT_EQ(dos::Create(f, "FULL.DAT", 10), dos::Ok);
  dos::SetWriteLimit(25);
  uint32_t done = 0;
  EXPECT_EQ(dos::Write(f, "AAAAAAAAAABBBBBBBBBBCCCCCCCCCC", 3, done), dos::DiskFull);
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(dos::Write(f, "DDDDDDDDDD", 1, done), dos::DiskFull);
  EXPECT_EQ(done, 0u);
  dos::Close(f);
  EXPECT_EQ(tmp_.Read("FULL.DAT"), "AAAAAAAAAABBBBBBBBBBCCCCC");
  dos::SetWriteLimit(-1);
  ASSERT_EQ(dos::Open(f, "FULL.DAT", dos::Mode::ReadWrite, 1), dos::Ok);
  EXPECT_EQ(dos::Write(f, "x", 1, done), dos::Ok);
}

TEST_F(DriveD, RenameReplacesTheTargetAndEraseRemoves) {
  tmp_.Write("ru_zedov", "old");
  tmp_.Write("RU_Zedov.$$$", "new");
  EXPECT_EQ(dos::Rename("D:\\RU_Zedov.$$$", "D:\\RU_Zedov"), dos::Ok);
  EXPECT_EQ(HostNames(tmp_.Path()), (std::vector<std::string>{"ru_zedov"}));
  EXPECT_EQ(tmp_.Read("ru_zedov"), "new");
  EXPECT_EQ(dos::Rename("RU_ZEDOV", "Other Name.txt"), dos::Ok);
  EXPECT_EQ(HostNames(tmp_.Path()), (std::vector<std::string>{"Other Name.txt"}));
  EXPECT_EQ(dos::Rename("MISSING", "X"), dos::FileNotFound);
  EXPECT_EQ(dos::Rename("OTHERN~1.TXT", "D:\\BAD\x02"), dos::InvalidName);
  tmp_.Mkdir("dir");
  EXPECT_EQ(dos::Rename("OTHERN~1.TXT", "DIR"), dos::AccessDenied);
  EXPECT_EQ(dos::Erase("DIR"), dos::AccessDenied);
  EXPECT_EQ(dos::Erase("othern~1.txt"), dos::Ok);
  EXPECT_EQ(dos::Erase("othern~1.txt"), dos::FileNotFound);
  EXPECT_EQ(HostNames(tmp_.Path()), (std::vector<std::string>{"dir"}));
}

TEST_F(DriveD, FileMovesAndClosesOnDestruction) {
  dos::File a;
  ASSERT_EQ(dos::Create(a, "M.DAT"), dos::Ok);
  int fd = a.Fd;
  dos::File b(std::move(a));
  EXPECT_FALSE(a.IsOpen());
  EXPECT_EQ(b.Fd, fd);
  {
    dos::File c;
    c = std::move(b);
  }
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);  // closed
}

// The program ending from another thread (a signal) while records are being
// written: the file holds whole records only. The child writes records of
// 4000 bytes, so nearly every write crosses a page boundary, where an
// unguarded write(2) cut short by the process's end would stop.
TEST_F(DriveD, ProgramEndingDuringWritesLeavesWholeRecords) {
  constexpr uint32_t kSize = 4000;
  for (int round = 0; round < 20; ++round) {
    const std::string host = tmp_.Path() + "/REC" + std::to_string(round) + ".DAT";
    pid_t pid = fork();
    if (pid == 0) {
      // Created before the writer starts, so that the file exists however
      // late the writer thread gets to run.
      dos::File f;
      if (dos::Create(f, "REC" + std::to_string(round) + ".DAT", kSize) != dos::Ok) _exit(3);
      std::thread writer([&] {
        std::string record(kSize, 'r');
        uint32_t done = 0;
        for (;;) dos::Write(f, record.data(), 1, done);
      });
      writer.detach();
      usleep(static_cast<useconds_t>(2000 + round * 500));
      base::HoldWholeWrites();  // as the signal thread does before the hooks
      _exit(0);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    struct stat st {};
    ASSERT_EQ(stat(host.c_str(), &st), 0);
    EXPECT_EQ(st.st_size % kSize, 0) << "round " << round << ": " << st.st_size << " bytes";
  }
}
