// Reading a host folder as DOS sees it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "dos/internal.h"
#include "dos/name_list.h"

namespace dos::detail {
namespace {

struct DirCloser {
  DIR* Dir;
  ~DirCloser() {
    if (Dir) closedir(Dir);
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

// The kind of one entry as DOS shows it: false when it is not shown at all.
// Only links, and entries whose kind the directory does not give, cost a
// stat.
bool KindOf(int fd, const dirent& e, const std::string& hostDir, std::vector<std::pair<dev_t, ino_t>>& way,
            bool& wayKnown, bool& isDir) {
  bool link = e.d_type == DT_LNK;
  if (e.d_type == DT_DIR || e.d_type == DT_REG) {
    isDir = e.d_type == DT_DIR;
    return true;
  }
  if (!link && e.d_type != DT_UNKNOWN) return false;
  if (e.d_type == DT_UNKNOWN) {
    struct stat ls {};
    if (fstatat(fd, e.d_name, &ls, AT_SYMLINK_NOFOLLOW) != 0) return false;
    link = S_ISLNK(ls.st_mode);
  }
  struct stat st {};
  if (fstatat(fd, e.d_name, &st, 0) != 0) return false;
  if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return false;
  isDir = S_ISDIR(st.st_mode);
  if (link && isDir) {
    if (!wayKnown) way = FoldersOnTheWay(hostDir);
    wayKnown = true;
    if (std::find(way.begin(), way.end(), std::make_pair(st.st_dev, st.st_ino)) != way.end()) return false;
  }
  return true;
}

}  // namespace

// Sockets, FIFOs and devices are never shown (opening a FIFO would hang),
// nor links that lead nowhere; a link shows as what it points to. A link to
// a folder on the way to this one is left out too: DOS trees have no loops,
// and a walk of the tree would never end.
int ListFolder(const std::string& hostDir, std::shared_ptr<const NameList>& out) {
  DirCloser dir{opendir(hostDir.c_str())};
  if (!dir.Dir) return errno == ENOENT || errno == ENOTDIR ? PathNotFound : ErrnoToDos(errno);
  int fd = dirfd(dir.Dir);
  std::vector<std::pair<dev_t, ino_t>> way;
  bool wayKnown = false;
  auto list = std::make_shared<NameList>();
  while (dirent* e = readdir(dir.Dir)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    bool isDir = false;
    if (KindOf(fd, *e, hostDir, way, wayKnown, isDir)) list->Add(name, isDir);
  }
  list->SortByHost();
  // The names handed out for this folder during the run; new entries take
  // numbers not in use, so the aliases already seen stay as they were.
  static std::unordered_map<std::string, std::shared_ptr<const NameList>> given;
  std::shared_ptr<const NameList>& mine = given[hostDir];
  AssignDosNames(*list, mine.get());
  mine = list;
  out = std::move(list);
  return Ok;
}

}  // namespace dos::detail
