// The walk of a folder's files: the folder's names as the search has them,
// each file opened relative to the folder's descriptor. A path look-up per
// file (a stat for every folder on the way) and the search's own stat and
// access check would cost more than the file's open and read themselves.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "dos/internal.h"
#include "dos/name_list.h"

namespace dos {

struct FolderWalk::State {
  std::shared_ptr<const detail::FolderIndex> Index;
  int Fd = -1;
  uint8_t Mask = 0;
  size_t Next = 0;
  ~State() {
    if (Fd >= 0) close(Fd);
  }
};

FolderWalk::~FolderWalk() { CloseFolderWalk(*this); }

void CloseFolderWalk(FolderWalk& w) {
  delete w.Pending;
  w.Pending = nullptr;
}

int OpenFolderWalk(FolderWalk& w, std::string_view dosFolder, uint8_t attrMask, FolderId& id) {
  CloseFolderWalk(w);
  detail::Resolved r;
  if (int e = detail::ResolveFolder(dosFolder, r); e != Ok) return e == InvalidDrive ? e : PathNotFound;
  auto s = std::make_unique<FolderWalk::State>();
  s->Fd = open(r.HostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (s->Fd < 0) return PathNotFound;
  struct stat st {};
  if (fstat(s->Fd, &st) != 0) return PathNotFound;
  id.Device = static_cast<uint64_t>(st.st_dev);
  id.Inode = static_cast<uint64_t>(st.st_ino);
  if (int e = detail::FolderNames(r.HostFolder, s->Index); e != Ok) return PathNotFound;
  s->Mask = attrMask;
  w.Pending = s.release();
  return Ok;
}

namespace {

// The file's first bytes, and its description when they ask for it; false
// when a file described is not a regular file any more.
bool ReadFile(int dirFd, const std::string& host, uint32_t headBytes, DescribeIf describe, WalkEntry& e) {
  int fd = openat(dirFd, host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return true;  // there, but not readable: a file that gives nothing
  e.Opened = true;
  const uint32_t want = std::min<uint32_t>(headBytes, sizeof e.Head);
  while (e.HeadLen < want) {
    ssize_t n = pread(fd, e.Head + e.HeadLen, want - e.HeadLen, e.HeadLen);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    e.HeadLen += static_cast<uint32_t>(n);
  }
  bool shown = true;
  if (describe && describe(e.Head, e.HeadLen)) {
    struct stat st {};
    shown = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    e.Described = shown;
    e.Size = st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
    e.Time = PackTime(st.st_mtime);
  }
  close(fd);
  return shown;
}

}  // namespace

bool NextWalkEntry(FolderWalk& w, WalkEntry& e, uint32_t headBytes, DescribeIf describe) {
  FolderWalk::State* s = w.Pending;
  if (!s) return false;
  const detail::NameList& names = *s->Index->Names;
  while (s->Next < names.size()) {
    size_t i = s->Next++;
    if (!detail::MaskAllows(detail::NameAttr(names.Host(i), names.IsDir(i)), s->Mask)) continue;
    e.Name.assign(names.Dos(i));
    e.IsDir = names.IsDir(i);
    e.Opened = e.Described = false;
    e.Size = 0;
    e.Time = 0;
    e.HeadLen = 0;
    if (e.IsDir || ReadFile(s->Fd, std::string(names.Host(i)), headBytes, describe, e)) return true;
  }
  return false;
}

}  // namespace dos
