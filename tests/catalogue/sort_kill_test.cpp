// A sort stopped by SIGKILL at any moment leaves RU_Zedov whole: the old
// order or the new one, every record exactly once.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "catalogue/sort.h"
#include "stats_fixture.h"

namespace statsfix {
namespace {

class SortKillTest : public Test {};

// Runs the sort in a child process; returns the pid.
pid_t StartSort() {
  pid_t pid = fork();
  if (pid != 0) return pid;
  int code = 0;
  try {
    OpenBible bible;
    if (!OpenCatalogue(bible)) _exit(3);
    RecordCount = bible.Count;
    console::headless::HeadlessConsole* hc =
        static_cast<console::headless::HeadlessConsole*>(console::CurrentBackend());
    hc->Keys("N Enter Space");
    SortCatalogue(bible);
  } catch (...) {
    code = 4;
  }
  _exit(code);
}

// Waits for the child, at most a few seconds; false when it had to be killed.
bool Reap(pid_t pid, int& status) {
  for (int i = 0; i < 2000; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return false;
}

TEST_F(SortKillTest, KilledSortLeavesAWholeCatalogue) {
  std::mt19937 rng(11);
  std::vector<BibleRecord> records;
  for (int i = 0; i < 4000; ++i) {
    Spec s;
    s.Name = "F" + std::to_string(rng() % 1000000);
    s.Size = i;
    records.push_back(Make(s));
  }
  WriteBible(records);
  const std::string original = BibleBytes();
  std::vector<std::string> originalRecords;
  for (size_t i = 0; i < original.size(); i += sizeof(BibleRecord))
    originalRecords.push_back(original.substr(i, sizeof(BibleRecord)));
  std::vector<std::string> sortedRecords = originalRecords;
  std::sort(sortedRecords.begin(), sortedRecords.end());

  // How long a whole sort takes here, to spread the kills over it.
  auto t0 = std::chrono::steady_clock::now();
  int status = 0;
  pid_t pid = StartSort();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(Reap(pid, status));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
  std::vector<std::string> sortedOnce;
  {
    std::string bytes = BibleBytes();
    for (size_t i = 0; i < bytes.size(); i += sizeof(BibleRecord))
      sortedOnce.push_back(bytes.substr(i, sizeof(BibleRecord)));
  }
  std::vector<std::string> check = sortedOnce;
  std::sort(check.begin(), check.end());
  ASSERT_EQ(check, sortedRecords);

  int sawOld = 0, sawNew = 0;
  for (int round = 0; round < 12; ++round) {
    WriteBible(records);
    std::uniform_int_distribution<long> when(0, whole + whole / 5);
    pid = StartSort();
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(when(rng)));
    kill(pid, SIGKILL);
    Reap(pid, status);
    std::string bytes = BibleBytes();
    ASSERT_EQ(bytes.size(), original.size()) << "round " << round;
    if (bytes == original) {
      ++sawOld;
      continue;
    }
    std::vector<std::string> now;
    for (size_t i = 0; i < bytes.size(); i += sizeof(BibleRecord)) now.push_back(bytes.substr(i, sizeof(BibleRecord)));
    EXPECT_EQ(now, sortedOnce) << "round " << round << ": neither the old order nor the new";
    ++sawNew;
  }
  EXPECT_EQ(sawOld + sawNew, 12);
}

}  // namespace
}  // namespace statsfix
