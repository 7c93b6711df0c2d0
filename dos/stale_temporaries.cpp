// The program's own temporaries left by a run that was killed (SIGKILL, a
// power cut): nothing else removes them, and each may be a whole copy of
// the catalogue.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "dos/dos.h"

namespace dos {
namespace {

bool Digits(std::string_view s) {
  if (s.empty() || s.size() > 19) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool LowerHex8(std::string_view s) {
  if (s.size() != 8) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// True while a process of that number exists (one of another user included:
// EPERM). A number reused by another program keeps the file: kept too long
// is better than a live run's file taken away.
bool ProcessExists(long pid) {
  if (pid <= 0) return true;
  if (pid == static_cast<long>(getpid())) return true;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

}  // namespace

bool IsTemporaryName(std::string_view name, long& pid) {
  constexpr std::string_view kPrefix = ".vorlane-", kSuffix = ".tmp";
  if (name.size() <= kPrefix.size() + kSuffix.size() || name.substr(0, kPrefix.size()) != kPrefix ||
      name.substr(name.size() - kSuffix.size()) != kSuffix)
    return false;
  std::string_view middle = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  size_t first = middle.find('-');
  size_t second = first == std::string_view::npos ? first : middle.find('-', first + 1);
  if (second == std::string_view::npos) return false;
  std::string_view p = middle.substr(0, first), n = middle.substr(first + 1, second - first - 1),
                   hex = middle.substr(second + 1);
  if (!Digits(p) || !Digits(n) || !LowerHex8(hex)) return false;
  pid = std::strtol(std::string(p).c_str(), nullptr, 10);
  return true;
}

int RemoveStaleTemporaries(const std::string& hostFolder) {
  int fd = open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(fd), closedir);
  if (!dir) {
    close(fd);
    return 0;
  }
  int removed = 0;
  while (dirent* e = readdir(dir.get())) {
    long pid = 0;
    if (!IsTemporaryName(e->d_name, pid) || ProcessExists(pid)) continue;
    // Regular files only, never through a link: a link or a folder of that
    // name is the user's.
    struct stat st {};
    if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (unlinkat(fd, e->d_name, 0) == 0) ++removed;
  }
  return removed;
}

}  // namespace dos
