#include "serial/lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The pid a lock file holds in ASCII (blanks around it); 0 when it holds
// none, -1 when the file cannot be read.
long PidIn(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return -1;
  char buf[64];
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return 0;
  buf[n] = 0;
  char* end = nullptr;
  long pid = std::strtol(buf, &end, 10);
  return end != buf && pid > 0 ? pid : 0;
}

bool Alive(long pid) { return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// Writes this process's lock into a file of its own, then links it to the
// lock's name: the link either makes the whole file appear or fails.
int LinkNewLock(const std::string& lockPath) {
  std::string temp = lockPath + "." + std::to_string(getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0444);
  if (fd < 0) return errno;
  char text[16];
  int len = std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(getpid()));
  bool written = write(fd, text, static_cast<size_t>(len)) == len;
  close(fd);
  int error = 0;
  if (!written)
    error = EIO;
  else if (link(temp.c_str(), lockPath.c_str()) != 0)
    error = errno;
  unlink(temp.c_str());
  return error;
}

}  // namespace

std::string LockFileOf(const std::string& folder, const std::string& device) {
  char real[PATH_MAX];
  if (realpath(device.c_str(), real) == nullptr) return {};
  std::string path = real;
  return folder + "/LCK.." + path.substr(path.rfind('/') + 1);
}

LockResult TakeLock(const std::string& lockPath, LockHolder& holder) {
  holder = {};
  for (int attempt = 0; attempt < 3; ++attempt) {
    int error = LinkNewLock(lockPath);
    if (error == 0) return LockResult::Taken;
    if (error != EEXIST) return LockResult::NoFolder;
    long pid = PidIn(lockPath);
    if (pid == static_cast<long>(getpid())) return LockResult::Ours;
    if (Alive(pid)) {
      holder.Pid = pid;
      holder.Program = ProgramOf(pid);
      return LockResult::Busy;
    }
    // Stale: its process is gone. Another program may take it over at the
    // same moment; the link decides between us on the next round.
    if (unlink(lockPath.c_str()) != 0 && errno != ENOENT) return LockResult::NoFolder;
  }
  return LockResult::NoFolder;
}

void ReleaseLock(const std::string& lockPath) {
  if (!lockPath.empty() && PidIn(lockPath) == static_cast<long>(getpid())) unlink(lockPath.c_str());
}

std::string ProgramOf(long pid) {
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/comm").c_str(), "re");
  if (!f) return {};
  char name[64] = {};
  std::string out = std::fgets(name, sizeof name, f) ? name : "";
  std::fclose(f);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

LockHolder FindDeviceHolder(const std::string& device) {
  struct stat want {};
  if (stat(device.c_str(), &want) != 0) return {};
  std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
  if (!proc) return {};
  while (dirent* e = readdir(proc.get())) {
    char* end = nullptr;
    long pid = std::strtol(e->d_name, &end, 10);
    if (*end != 0 || pid <= 0 || pid == static_cast<long>(getpid())) continue;
    std::string fds = std::string("/proc/") + e->d_name + "/fd";
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(fds.c_str()), closedir);
    if (!dir) continue;  // another user's process
    while (dirent* f = readdir(dir.get())) {
      struct stat st {};
      if (f->d_name[0] == '.' || stat((fds + "/" + f->d_name).c_str(), &st) != 0) continue;
      if (S_ISCHR(st.st_mode) && st.st_rdev == want.st_rdev) return {pid, ProgramOf(pid)};
    }
  }
  return {};
}
