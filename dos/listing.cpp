// Reading a host folder as DOS sees it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "dos/internal.h"

namespace dos::detail {
namespace {

struct DirCloser {
  DIR* d;
  ~DirCloser() {
    if (d) closedir(d);
  }
};

}  // namespace

int ErrnoToDos(int err) {
  switch (err) {
    case ENOENT: return FileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return PathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DiskFull;
    case EMFILE:
    case ENFILE: return TooManyOpenFiles;
    case EBADF: return InvalidHandle;
    default: return AccessDenied;
  }
}

std::string JoinHost(const std::string& folder, const std::string& name) {
  if (name.empty()) return folder;
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

namespace {

// The folders a host path passes through, as device and inode.
std::vector<std::pair<dev_t, ino_t>> FoldersOnTheWay(const std::string& hostDir) {
  std::vector<std::pair<dev_t, ino_t>> out;
  for (size_t i = 0; i <= hostDir.size(); ++i) {
    if (i < hostDir.size() && hostDir[i] != '/') continue;
    std::string prefix = i == 0 ? "/" : hostDir.substr(0, i);
    struct stat st {};
    if (stat(prefix.c_str(), &st) == 0) out.emplace_back(st.st_dev, st.st_ino);
  }
  return out;
}

}  // namespace

// Sockets, FIFOs and devices are never shown (opening a FIFO would hang),
// nor links that lead nowhere; a link shows as what it points to. A link to
// a folder on the way to this one is left out too: DOS trees have no loops,
// and a walk of the tree would never end.
int ListFolder(const std::string& hostDir, bool withStat, std::vector<Listed>& out) {
  out.clear();
  DirCloser dir{opendir(hostDir.c_str())};
  if (!dir.d) return errno == ENOENT || errno == ENOTDIR ? PathNotFound : ErrnoToDos(errno);
  int fd = dirfd(dir.d);
  std::vector<std::pair<dev_t, ino_t>> way;
  bool wayKnown = false;
  while (dirent* e = readdir(dir.d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    Listed l;
    l.HostName = name;
    bool link = e->d_type == DT_LNK;
    if (e->d_type == DT_UNKNOWN) {
      struct stat ls {};
      if (fstatat(fd, name.c_str(), &ls, AT_SYMLINK_NOFOLLOW) != 0) continue;
      link = S_ISLNK(ls.st_mode);
    }
    bool known = e->d_type == DT_DIR || e->d_type == DT_REG;
    if (!known && !link && e->d_type != DT_UNKNOWN) continue;
    if (withStat || !known) {
      if (fstatat(fd, name.c_str(), &l.St, 0) != 0) continue;
      if (!S_ISDIR(l.St.st_mode) && !S_ISREG(l.St.st_mode)) continue;
      l.IsDir = S_ISDIR(l.St.st_mode);
    } else {
      l.IsDir = e->d_type == DT_DIR;
    }
    if (link && l.IsDir) {
      if (!wayKnown) way = FoldersOnTheWay(hostDir);
      wayKnown = true;
      if (std::find(way.begin(), way.end(), std::make_pair(l.St.st_dev, l.St.st_ino)) != way.end()) continue;
    }
    out.push_back(std::move(l));
  }
  std::sort(out.begin(), out.end(), [](const Listed& a, const Listed& b) { return a.HostName < b.HostName; });
  std::vector<std::string> names;
  names.reserve(out.size());
  for (const Listed& l : out) names.push_back(l.HostName);
  // The names handed out for this folder during the run; new entries take
  // numbers not in use, so the aliases already seen stay as they were.
  static std::unordered_map<std::string, std::unordered_map<std::string, std::string>> given;
  std::unordered_map<std::string, std::string>& mine = given[hostDir];
  std::vector<NameMapping> map = MapFolderNamesKeeping(names, mine);
  mine.clear();
  for (size_t i = 0; i < out.size(); ++i) {
    out[i].DosName = map[i].DosName;
    mine.emplace(map[i].HostName, map[i].DosName);
  }
  return Ok;
}

// A name is tried as the exact host name, then as a DOS name (alias or 8.3
// form), then as the host name in any case: first in CP437, then byte-wise
// for host names CP437 cannot show.
int FindListed(const std::vector<Listed>& list, std::string_view name) {
  int n = static_cast<int>(list.size());
  for (int i = 0; i < n; ++i)
    if (list[i].HostName == name) return i;
  std::string dos = Upper(NormalizeDosName(name));
  for (int i = 0; i < n; ++i)
    if (list[i].DosName == dos) return i;
  std::string cp;
  for (int i = 0; i < n; ++i) {
    Utf8ToCp437(list[i].HostName, cp);
    if (Upper(cp) == dos) return i;
  }
  auto fold = [](std::string_view s) {
    std::string r(s);
    for (char& c : r)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
  };
  std::string raw = fold(name);
  for (int i = 0; i < n; ++i)
    if (fold(list[i].HostName) == raw) return i;
  return -1;
}

}  // namespace dos::detail
