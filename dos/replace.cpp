// Whole-file replacement through a file of a name of its own, renamed over
// the file a path leads to, or over the entry a received name names.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "dos/internal.h"

namespace dos {
namespace {

// The file a path leads to, every link followed. False for a link that
// leads nowhere: what it should name is not known, and it is not replaced.
bool RealTarget(const std::string& host, std::string& target) {
  char real[PATH_MAX];
  if (realpath(host.c_str(), real) == nullptr) return false;
  target = real;
  return true;
}

std::string FolderOf(const std::string& host) {
  size_t slash = host.rfind('/');
  return slash == 0 ? "/" : host.substr(0, slash);
}

// A new file beside target whose name no entry has: the kernel refuses
// O_EXCL on any name that exists, so a user's file is never opened, and the
// name (with a leading dot, no DOS name) is one no peer or user gives.
int CreateUnique(const std::string& target, std::string& host) {
  static std::atomic<unsigned> serial{0};
  static thread_local std::mt19937 rng(std::random_device{}());
  const std::string folder = FolderOf(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, ".vorlane-%ld-%u-%08x.tmp", static_cast<long>(getpid()), serial++,
                  static_cast<unsigned>(rng()));
    host = detail::JoinHost(folder, name);
    int fd = open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The new file of a replacement of r.Target, with the owner and permission
// bits of the file it replaces (old; nullptr for a new file).
int StartNewFile(Replacement& r, const struct stat* old, uint32_t recSize = 1) {
  RemoveStaleTemporaries(FolderOf(r.Target));
  std::string host;
  int fd = CreateUnique(r.Target, host);
  if (fd < 0) return detail::ErrnoToDos(errno);
  if (old != nullptr) {
    // The owner first: a change of owner clears the set-id bits.
    if (old->st_uid != geteuid() || old->st_gid != getegid()) (void)!fchown(fd, old->st_uid, old->st_gid);
    fchmod(fd, old->st_mode & 07777);
  }
  detail::ForgetFolders();
  if (int e = detail::AdoptFd(r.F, fd, host, recSize); e != Ok) return e;
  EraseAtExit(r.F);
  return Ok;
}

// Ok when the file at path opens for writing (with the extra open flags),
// else why not.
int ProbeWritable(const std::string& path, int flags) {
  int probe = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | flags);
  if (probe < 0) return detail::ErrnoToDos(errno);
  close(probe);
  return Ok;
}

// r.Target for the file res names, which is not there yet. Something no
// listing shows (a link that leads nowhere, a FIFO) is never renamed over.
int TargetNewFile(Replacement& r, const detail::Resolved& res) {
  if (!detail::ValidNewName(res.Leaf)) return InvalidName;
  r.Target = detail::NewHostPath(res);
  struct stat st {};
  if (lstat(r.Target.c_str(), &st) == 0) return AccessDenied;
  return Ok;
}

}  // namespace

Replacement::~Replacement() { AbandonReplace(*this); }

int BeginReplace(Replacement& r, std::string_view dosPath, uint32_t recSize) {
  AbandonReplace(r);
  detail::Resolved res;
  if (int e = detail::Resolve(dosPath, res); e != Ok) return e;
  if (res.Leaf.empty()) return InvalidName;
  if (res.LeafIsDir) return AccessDenied;
  struct stat st {};
  if (res.Found) {
    if (!RealTarget(detail::JoinHost(res.HostFolder, res.LeafHost), r.Target)) return AccessDenied;
    if (stat(r.Target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return AccessDenied;
    if (int e = ProbeWritable(r.Target, 0); e != Ok) return e;
  } else if (int e = TargetNewFile(r, res); e != Ok) {
    return e;
  }
  return StartNewFile(r, res.Found ? &st : nullptr, recSize);
}

int BeginReceive(Replacement& r, std::string_view dosPath) {
  AbandonReplace(r);
  detail::Resolved res;
  if (int e = detail::Resolve(dosPath, res); e != Ok) return e;
  if (res.Leaf.empty() || res.Leaf[0] == '.') return InvalidName;
  if (res.LeafIsDir) return AccessDenied;
  struct stat st {};
  if (res.Found) {
    if (res.LeafHost.empty() || res.LeafHost[0] == '.') return InvalidName;
    r.Target = detail::JoinHost(res.HostFolder, res.LeafHost);
    if (lstat(r.Target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return AccessDenied;
    if (int e = ProbeWritable(r.Target, O_NOFOLLOW); e != Ok) return e;
  } else if (int e = TargetNewFile(r, res); e != Ok) {
    return e;
  }
  return StartNewFile(r, res.Found ? &st : nullptr);
}

int CommitReplace(Replacement& r) {
  if (!r.F.IsOpen()) return InvalidHandle;
  if (int e = Sync(r.F); e != Ok) {
    AbandonReplace(r);
    return e;
  }
  const std::string host = r.F.HostName;
  Close(r.F);
  detail::ForgetFolders();
  if (rename(host.c_str(), r.Target.c_str()) != 0) {
    int e = detail::ErrnoToDos(errno);
    unlink(host.c_str());
    detail::ForgetLeftover(host);
    return e == DiskFull || e == WriteFault ? AccessDenied : e;
  }
  detail::ForgetLeftover(host);
  return Ok;
}

void AbandonReplace(Replacement& r) {
  if (!r.F.IsOpen()) return;
  const std::string host = r.F.HostName;
  Close(r.F);
  unlink(host.c_str());
  detail::ForgetLeftover(host);
  detail::ForgetFolders();
}

}  // namespace dos
