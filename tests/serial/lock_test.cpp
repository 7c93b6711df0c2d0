// UUCP lock files: a port another program marked is refused with its holder
// named, a stale mark is taken over, and the program's own mark lasts
// exactly as long as the port is open.
#include "serial/lock.h"

#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/exit.h"
#include "console/headless/headless.h"
#include "serial/failure.h"
#include "serial/serial.h"
#include "support/dead_pid.h"
#include "support/pty_peer.h"
#include "support/tempdir.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string PidText(long pid) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%10ld\n", pid);
  return buf;
}

// A child that only waits: a live holder of another name.
struct Sleeper {
  pid_t Pid = fork();
  Sleeper() {
    if (Pid == 0) {
      pause();
      _exit(0);
    }
  }
  ~Sleeper() {
    kill(Pid, SIGKILL);
    int status = 0;
    waitpid(Pid, &status, 0);
  }
};

TEST(UucpLock, TheLockFileIsNamedAfterTheRealDevice) {
  TempDir dir;
  const std::string device = dir.Write("dev/ttyUSB0", "");
  std::filesystem::create_directories(dir.Path() + "/by-id");
  std::filesystem::create_symlink(device, dir.Path() + "/by-id/usb-FTDI_FT232R-if00-port0");
  EXPECT_EQ(LockFileOf("/run/lock", device), "/run/lock/LCK..ttyUSB0");
  EXPECT_EQ(LockFileOf("/run/lock", dir.Path() + "/by-id/usb-FTDI_FT232R-if00-port0"), "/run/lock/LCK..ttyUSB0");
  EXPECT_EQ(LockFileOf("/run/lock", dir.Path() + "/missing"), "");
}

// What another program left in the lock file decides: a live pid refuses,
// anything else is taken over with this process's pid in the same form.
TEST(UucpLock, ALiveHolderRefusesAndAStaleOneIsTakenOver) {
  Sleeper holder;
  const struct {
    const char* Name;
    std::string Content;  // "" for no lock file
    LockResult Result;
  } cases[] = {
      {"no lock", "", LockResult::Taken},
      {"a live holder", PidText(holder.Pid), LockResult::Busy},
      {"a live holder without blanks", std::to_string(holder.Pid) + "\n", LockResult::Busy},
      {"a holder that is gone", PidText(DeadPid()), LockResult::Taken},
      {"no pid at all", "garbage\n", LockResult::Taken},
      {"empty", std::string(1, '\0').substr(1), LockResult::Taken},
      {"this process", PidText(getpid()), LockResult::Ours},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string lock = dir.Path() + "/LCK..ttyUSB0";
    if (!c.Content.empty() || std::string(c.Name) == "empty") WriteFile(lock, c.Content);
    LockHolder who;
    EXPECT_EQ(TakeLock(lock, who), c.Result) << c.Name;
    if (c.Result == LockResult::Busy) {
      EXPECT_EQ(who.Pid, holder.Pid) << c.Name;
      EXPECT_EQ(Read(lock), c.Content) << c.Name << ": the holder's lock was touched";
      ReleaseLock(lock);
      EXPECT_TRUE(std::filesystem::exists(lock)) << c.Name << ": the holder's lock was removed";
    } else {
      EXPECT_EQ(Read(lock), PidText(getpid())) << c.Name;
      ReleaseLock(lock);
      EXPECT_FALSE(std::filesystem::exists(lock)) << c.Name;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), c.Result == LockResult::Busy)
        << c.Name << ": a file left beside the lock";
  }
}

TEST(UucpLock, AFolderThatCannotBeWrittenLeavesTheLockToTheDevice) {
  LockHolder who;
  EXPECT_EQ(TakeLock("/nonexistent-folder/LCK..ttyS0", who), LockResult::NoFolder);
}

// The open port and its lock in /run/lock, as minicom and C-Kermit see it.
struct LockedPort : ::testing::Test {
  PtyPeer peer;
  std::string lock;
  void SetUp() override {
    console::headless::Install(25);
    SetComDevice(1, peer.SlavePath());
    InitSerialPorts();
    ForgetPortFailures();
    lock = LockFileOf(kLockFolder, peer.SlavePath());
    ASSERT_FALSE(lock.empty());
    if (access(kLockFolder, W_OK) != 0) GTEST_SKIP() << kLockFolder << " cannot be written here";
    std::filesystem::remove(lock);  // a pseudo-terminal's number is reused
  }
  void TearDown() override {
    ClosePort(1);
    std::filesystem::remove(lock);
  }
};

TEST_F(LockedPort, TheLockLastsWhileThePortIsOpen) {
  OpenPort(1, 9600, 'N', 2048, 2048);
  ASSERT_TRUE(PortIsOpen(1));
  EXPECT_EQ(Read(lock), PidText(getpid()));
  EXPECT_EQ(LastPortFailure(1).Fault, PortFault::None);
  ClosePort(1);
  EXPECT_FALSE(std::filesystem::exists(lock));

  OpenPort(1, 9600, 'N', 2048, 2048);
  ASSERT_TRUE(std::filesystem::exists(lock));
  base::RunExitHooks();  // every way out, a signal included, runs them
  EXPECT_FALSE(std::filesystem::exists(lock));
}

TEST_F(LockedPort, APortMarkedByALiveProgramIsRefusedAndItsHolderNamed) {
  Sleeper holder;
  WriteFile(lock, PidText(holder.Pid));
  OpenPort(1, 9600, 'N', 2048, 2048);
  EXPECT_FALSE(PortIsOpen(1));
  const PortFailure& f = LastPortFailure(1);
  EXPECT_EQ(f.Fault, PortFault::Busy);
  EXPECT_EQ(f.Holder.Pid, holder.Pid);
  EXPECT_EQ(f.LockFile, lock);
  EXPECT_EQ(Read(lock), PidText(holder.Pid));
  const std::string said = FailuresForExit();
  EXPECT_NE(said.find("est occupé par"), std::string::npos) << said;
  EXPECT_NE(said.find("(pid " + std::to_string(holder.Pid) + ")"), std::string::npos) << said;

  WriteFile(lock, PidText(DeadPid()));  // the holder died without cleaning up
  OpenPort(1, 9600, 'N', 2048, 2048);
  EXPECT_TRUE(PortIsOpen(1));
  EXPECT_EQ(Read(lock), PidText(getpid()));
}

// A program that holds the device without a lock file (an exclusive open)
// is found among the processes and named.
TEST_F(LockedPort, AHolderWithoutALockFileIsFoundByItsOpenDevice) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    int fd = open(peer.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    if (fd >= 0 && flock(fd, LOCK_EX) == 0) [[maybe_unused]]
      ssize_t w = write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  OpenPort(1, 9600, 'N', 2048, 2048);
  EXPECT_FALSE(PortIsOpen(1));
  EXPECT_EQ(LastPortFailure(1).Fault, PortFault::Busy);
  EXPECT_EQ(LastPortFailure(1).Holder.Pid, child);
  EXPECT_FALSE(std::filesystem::exists(lock)) << "the refused open left its lock";
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
