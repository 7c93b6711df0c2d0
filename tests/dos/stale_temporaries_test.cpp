// Temporaries a killed run left behind: removed before the next replacement
// in their folder, and only those (the exact name, a regular file, a
// process that is gone).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "drive_fixture.h"
#include "support/dead_pid.h"

namespace fs = std::filesystem;

namespace {

class StaleTemporaries : public DriveD {};

TEST(TemporaryName, OnlyTheProgramsOwnFormIsOne) {
  const struct {
    const char* Name;
    bool Is;
    long Pid;
  } cases[] = {
      {".vorlane-4242-0-0badf00d.tmp", true, 4242}, {".vorlane-1-17-ffffffff.tmp", true, 1},
      {".vorlane-4242-0-0BADF00D.tmp", false, 0},   // capitals: not the program's
      {".vorlane-4242-0-badf00d.tmp", false, 0},    // seven digits
      {".vorlane-4242-0-0badf00d.tmp~", false, 0},  // an editor's backup
      {"vorlane-4242-0-0badf00d.tmp", false, 0},    {".vorlane-42x2-0-0badf00d.tmp", false, 0},
      {".vorlane--0-0badf00d.tmp", false, 0},       {".vorlane-4242-0badf00d.tmp", false, 0},
      {".vorlane-4242-0-0badf00d.TMP", false, 0},   {"RU_Zedov.$$$", false, 0},
  };
  for (const auto& c : cases) {
    long pid = 0;
    EXPECT_EQ(dos::IsTemporaryName(c.Name, pid), c.Is) << c.Name;
    if (c.Is) {
      EXPECT_EQ(pid, c.Pid) << c.Name;
    }
  }
}

// Of the names a temporary may have, only regular files whose process is
// gone go; a live run's file, a folder, a link (and what it leads to) and
// the user's look-alikes stay.
TEST_F(StaleTemporaries, ABeginReplaceRemovesTheDeadRunsFilesOnly) {
  const long dead = DeadPid();
  const std::string d = std::to_string(dead);
  tmp_.Write("HP48.INI", "old");
  const std::string gone1 = ".vorlane-" + d + "-0-00c0ffee.tmp", gone2 = ".vorlane-" + d + "-7-12345678.tmp";
  tmp_.Write(gone1, std::string(3000, 'r'));
  tmp_.Write(gone2, "partial");
  const std::string live = ".vorlane-" + std::to_string(getppid()) + "-0-00c0ffee.tmp";
  const std::string mine = ".vorlane-" + std::to_string(getpid()) + "-9-00c0ffee.tmp";
  tmp_.Write(live, "a run that goes on");
  tmp_.Write(mine, "this run's own");
  tmp_.Write(".vorlane-" + d + "-0-00C0FFEE.tmp", "user");
  tmp_.Write("kept/target", "the link's target");
  const std::string link = ".vorlane-" + d + "-1-aaaaaaaa.tmp", folder = ".vorlane-" + d + "-2-bbbbbbbb.tmp";
  fs::create_symlink("kept/target", tmp_.Path() + "/" + link);
  fs::create_directory(tmp_.Path() + "/" + folder);

  dos::Replacement r;
  ASSERT_EQ(dos::BeginReplace(r, "D:\\HP48.INI"), dos::Ok);
  EXPECT_FALSE(fs::exists(tmp_.Path() + "/" + gone1));
  EXPECT_FALSE(fs::exists(tmp_.Path() + "/" + gone2));
  for (const std::string& kept : {live, mine, ".vorlane-" + d + "-0-00C0FFEE.tmp", folder, std::string("kept/target")})
    EXPECT_TRUE(fs::exists(tmp_.Path() + "/" + kept)) << kept;
  EXPECT_TRUE(fs::is_symlink(tmp_.Path() + "/" + link));
  dos::AbandonReplace(r);
  EXPECT_EQ(tmp_.Read("HP48.INI"), "old");
}

// The run killed in the middle of a replacement, as SIGKILL leaves it: its
// file stays until the next replacement in that folder, however many runs
// were killed.
TEST_F(StaleTemporaries, KilledRunsLeaveNothingForTheNextReplacement) {
  tmp_.Write("RU_Zedov", std::string(100000, 'c'));
  auto temporaries = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(tmp_.Path())) {
      long pid = 0;
      n += dos::IsTemporaryName(e.path().filename().string(), pid);
    }
    return n;
  };
  for (int run = 0; run < 3; ++run) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
      dos::Replacement r;
      uint32_t done = 0;
      if (dos::BeginReplace(r, "D:\\RU_Zedov") == dos::Ok) dos::Write(r.F, "partial", 7, done);
      [[maybe_unused]] ssize_t w = write(ready[1], "x", 1);
      pause();
      _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(ready[0]);
    close(ready[1]);
  }
  // Each killed run removed the one before it: never more than one.
  EXPECT_EQ(temporaries(), 1);
  {
    dos::Replacement r;
    ASSERT_EQ(dos::BeginReplace(r, "D:\\RU_Zedov"), dos::Ok);
    EXPECT_EQ(temporaries(), 1);  // this run's own
  }
  EXPECT_EQ(temporaries(), 0);
  EXPECT_EQ(tmp_.Read("RU_Zedov"), std::string(100000, 'c'));
}

}  // namespace
