// Files of records and of bytes, renaming and erasing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <mutex>
#include <set>

#include "dos/internal.h"
#include "base/exit.h"

namespace dos {
namespace detail {

// Files are opened non-blocking, so that a FIFO or a device in place of a
// file never holds the program; anything but a regular file is refused, and
// the descriptor of a file goes back to blocking. This layer opens with no
// status flag but O_NONBLOCK, so that setting none clears it in one call.
int AdoptFd(File& f, int fd, const std::string& host, uint32_t recSize) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return AccessDenied;
  }
  return AdoptRegular(f, fd, host, recSize);
}

int AdoptRegular(File& f, int fd, const std::string& host, uint32_t recSize) {
  fcntl(fd, F_SETFL, 0);
  f.Fd = fd;
  f.RecSize = recSize == 0 ? 1 : recSize;
  f.HostName = host;
  f.Pos = 0;
  return Ok;
}

std::string NewHostPath(const Resolved& r) { return JoinHost(r.HostFolder, Cp437ToUtf8(NormalizeDosName(r.Leaf))); }

namespace {

// fd when it is open on a regular file (st tells about it), else -1 and
// nothing left open.
int RegularOrClose(int fd, struct stat& st) {
  if (fd < 0 || (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))) return fd;
  close(fd);
  return -1;
}

}  // namespace

// A leaf named exactly as a file the folder held when its names were last
// read is opened at once: a regular file of that very host name is the
// entry the look-up would give (the host name as given is tried first, and
// every regular file is among the names), so the folder need not be asked
// whether its names changed. Anything else takes the look-up.
int OpenExisting(std::string_view dosPath, int flags, std::string& host, int& fd, struct stat& st) {
  fd = -1;
  Resolved r;
  if (int e = ResolveWay(dosPath, r); e != Ok) return e;
  flags |= O_CLOEXEC | O_NONBLOCK;
  if (!r.Leaf.empty() && CachedFileNamed(r.HostFolder, r.Leaf)) {
    host = JoinHost(r.HostFolder, r.Leaf);
    if ((fd = RegularOrClose(open(host.c_str(), flags), st)) >= 0) return Ok;
  }
  if (int e = LookUpLeaf(r); e != Ok) return e;
  if (r.Leaf.empty() || r.LeafIsDir) return AccessDenied;
  if (!r.Found) return FileNotFound;
  host = JoinHost(r.HostFolder, r.LeafHost);
  int opened = open(host.c_str(), flags);
  if (opened < 0) return ErrnoToDos(errno);
  fd = RegularOrClose(opened, st);
  return fd >= 0 ? Ok : AccessDenied;
}

}  // namespace detail

namespace {

// Up to want bytes from byte at of the file; got tells how many there were.
int ReadAt(int fd, char* p, uint64_t want, uint64_t at, uint64_t& got) {
  got = 0;
  while (got < want) {
    ssize_t n = pread(fd, p + got, std::min<uint64_t>(want - got, 1u << 30), static_cast<off_t>(at + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ReadFault;
    if (n == 0) break;
    got += static_cast<uint64_t>(n);
  }
  return Ok;
}

// A read served from the buffer. A position outside it brings in the
// aligned block of the buffer's size that holds it, so that moving one
// record back or on from anywhere in the block costs no system call.
int ReadBuffered(File& f, char* p, uint64_t want, uint64_t& got) {
  got = 0;
  const uint64_t block = f.Buf.size();
  while (got < want) {
    const uint64_t at = f.Pos + got;
    if (at < f.BufStart || at >= f.BufStart + f.BufLen) {
      const uint64_t start = at / block * block;
      uint64_t filled = 0;
      f.BufLen = 0;
      if (int err = ReadAt(f.Fd, f.Buf.data(), block, start, filled); err != Ok) return err;
      f.BufStart = start;
      f.BufLen = filled;
      if (at >= start + filled) break;  // the end of the file
    }
    const uint64_t n = std::min(want - got, f.BufStart + f.BufLen - at);
    std::memcpy(p + got, f.Buf.data() + (at - f.BufStart), n);
    got += n;
  }
  return Ok;
}

// What was just written at byte at goes into the buffer where it holds
// those bytes, so that the buffer never shows an older content.
void UpdateBuffer(File& f, const char* p, uint64_t at, uint64_t n) {
  const uint64_t from = std::max(at, f.BufStart), to = std::min(at + n, f.BufStart + f.BufLen);
  if (from < to) std::memcpy(f.Buf.data() + (from - f.BufStart), p + (from - at), to - from);
}

// The host paths EraseAtExit named and nothing has erased or renamed yet.
std::mutex g_leftoversMutex;
std::set<std::string>& Leftovers() {
  static std::set<std::string> paths;
  return paths;
}

void EraseLeftovers() {
  std::lock_guard lock(g_leftoversMutex);
  for (const std::string& host : Leftovers()) unlink(host.c_str());
  Leftovers().clear();
}

}  // namespace

void detail::ForgetLeftover(const std::string& host) {
  std::lock_guard lock(g_leftoversMutex);
  Leftovers().erase(host);
}

void EraseAtExit(const File& f) {
  if (!f.IsOpen()) return;
  static std::once_flag hooked;
  std::call_once(hooked, [] { base::RegisterExitHook(EraseLeftovers); });
  std::lock_guard lock(g_leftoversMutex);
  Leftovers().insert(f.HostName);
}

namespace detail {
int64_t& WriteBudget() {
  static int64_t budget = -1;
  return budget;
}
}  // namespace detail

void SetWriteLimit(int64_t limit) { detail::WriteBudget() = limit < 0 ? -1 : limit; }

File::File(File&& other) noexcept
    : Fd(other.Fd),
      RecSize(other.RecSize),
      HostName(std::move(other.HostName)),
      Pos(other.Pos),
      Buf(std::move(other.Buf)),
      BufStart(other.BufStart),
      BufLen(other.BufLen) {
  other.Fd = -1;
  other.BufLen = 0;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close(*this);
    Fd = other.Fd;
    RecSize = other.RecSize;
    HostName = std::move(other.HostName);
    Pos = other.Pos;
    Buf = std::move(other.Buf);
    BufStart = other.BufStart;
    BufLen = other.BufLen;
    other.Fd = -1;
    other.BufLen = 0;
  }
  return *this;
}

File::~File() { Close(*this); }

void Close(File& f) {
  if (f.Fd >= 0) close(f.Fd);
  f.Fd = -1;
  f.Pos = 0;
  f.Buf = std::vector<char>();
  f.BufStart = f.BufLen = 0;
}

void SetReadBuffer(File& f, uint32_t bytes) {
  const uint32_t records = bytes / f.RecSize;
  f.Buf.assign(bytes == 0 ? 0 : size_t{std::max<uint32_t>(records, 1)} * f.RecSize, 0);
  f.BufStart = f.BufLen = 0;
}

int Open(File& f, std::string_view dosPath, Mode mode, uint32_t recSize) {
  Close(f);
  std::string host;
  int fd = -1;
  struct stat st {};
  if (int e = detail::OpenExisting(dosPath, mode == Mode::Read ? O_RDONLY : O_RDWR, host, fd, st); e != Ok) return e;
  return detail::AdoptRegular(f, fd, host, recSize);
}

namespace {

// An existing entry is replaced in place (its host name kept); a new one is
// made with O_EXCL so that nothing unlisted (a FIFO, a dangling link) is
// ever opened or followed. Without followLinks an existing entry must be a
// regular file itself, not a link to one: it is opened with O_NOFOLLOW,
// checked to be the entry looked at, and only then emptied.
int CreateEntry(File& f, std::string_view dosPath, uint32_t recSize, bool followLinks) {
  Close(f);
  detail::Resolved r;
  if (int e = detail::Resolve(dosPath, r); e != Ok) return e;
  if (r.Leaf.empty()) return InvalidName;
  if (r.LeafIsDir) return AccessDenied;
  std::string host;
  int fd;
  if (r.Found) {
    host = detail::JoinHost(r.HostFolder, r.LeafHost);
    struct stat entry {};
    if (!followLinks && (lstat(host.c_str(), &entry) != 0 || !S_ISREG(entry.st_mode))) return AccessDenied;
    int noFollow = followLinks ? 0 : O_NOFOLLOW;
    fd = open(host.c_str(), O_RDWR | (followLinks ? O_TRUNC : 0) | noFollow | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0 && !followLinks) {
      struct stat opened {};
      if (fstat(fd, &opened) != 0 || opened.st_dev != entry.st_dev || opened.st_ino != entry.st_ino ||
          !S_ISREG(opened.st_mode) || ftruncate(fd, 0) != 0) {
        close(fd);
        return AccessDenied;
      }
    }
  } else {
    if (!detail::ValidNewName(r.Leaf)) return InvalidName;
    host = detail::NewHostPath(r);
    detail::ForgetFolders();
    fd = open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  }
  if (fd < 0) return detail::ErrnoToDos(errno);
  return detail::AdoptFd(f, fd, host, recSize);
}

}  // namespace

int Create(File& f, std::string_view dosPath, uint32_t recSize) { return CreateEntry(f, dosPath, recSize, true); }

int CreateNoFollow(File& f, std::string_view dosPath, uint32_t recSize) {
  return CreateEntry(f, dosPath, recSize, false);
}

bool SameFolder(std::string_view a, std::string_view b) {
  std::optional<std::string> ha = HostPath(a), hb = HostPath(b);
  struct stat sa {
  }, sb{};
  return ha && hb && stat(ha->c_str(), &sa) == 0 && stat(hb->c_str(), &sb) == 0 && S_ISDIR(sa.st_mode) &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

EntryKind KindOf(std::string_view dosPath) {
  detail::Resolved r;
  if (detail::Resolve(dosPath, r) != Ok) return EntryKind::None;
  if (r.Leaf.empty() || r.LeafIsDir) return EntryKind::Folder;
  // An entry that the folder listing leaves out (a dangling link) is still
  // there under the name a new file would get.
  std::string host = r.Found ? detail::JoinHost(r.HostFolder, r.LeafHost) : NewHostPath(r);
  struct stat st {};
  if (lstat(host.c_str(), &st) != 0) return EntryKind::None;
  if (S_ISREG(st.st_mode)) return EntryKind::File;
  if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
  return EntryKind::Other;
}

// A read as large as the buffer or larger goes to the disk in one piece.
int Read(File& f, void* buffer, uint32_t count, uint32_t& done) {
  done = 0;
  if (!f.IsOpen()) return InvalidHandle;
  const uint64_t want = uint64_t{count} * f.RecSize;
  char* p = static_cast<char*>(buffer);
  uint64_t got = 0;
  int err = want < f.Buf.size() ? ReadBuffered(f, p, want, got) : ReadAt(f.Fd, p, want, f.Pos, got);
  f.Pos += got;
  if (err != Ok) return err;
  done = static_cast<uint32_t>(got / f.RecSize);
  return Ok;
}

// With a write limit set, only what fits is written: the file then ends as
// it would on a disk that filled up during the write.
int Write(File& f, const void* buffer, uint32_t count, uint32_t& done) {
  done = 0;
  if (!f.IsOpen()) return InvalidHandle;
  // A process that ends in the middle of a write(2) may leave it cut at a
  // page boundary, in the middle of a record: the end waits for it.
  base::WholeWrite whole;
  uint64_t want = uint64_t{count} * f.RecSize, allowed = want, put = 0;
  int64_t& budget = detail::WriteBudget();
  if (budget >= 0) allowed = std::min<uint64_t>(want, static_cast<uint64_t>(budget));
  const char* p = static_cast<const char*>(buffer);
  int error = Ok;
  while (put < allowed) {
    ssize_t n = pwrite(f.Fd, p + put, std::min<uint64_t>(allowed - put, 1u << 30), static_cast<off_t>(f.Pos + put));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 && detail::ErrnoToDos(errno) != DiskFull ? WriteFault : DiskFull;
      break;
    }
    put += static_cast<uint64_t>(n);
  }
  if (budget >= 0) budget -= static_cast<int64_t>(put);
  UpdateBuffer(f, p, f.Pos, put);
  f.Pos += put;
  done = static_cast<uint32_t>(put / f.RecSize);
  if (error == Ok && put < want) error = DiskFull;
  return error;
}

int Seek(File& f, uint32_t record) {
  if (!f.IsOpen()) return InvalidHandle;
  f.Pos = uint64_t{record} * f.RecSize;
  return Ok;
}

int FilePos(File& f, uint32_t& record) {
  record = 0;
  if (!f.IsOpen()) return InvalidHandle;
  record = static_cast<uint32_t>(f.Pos / f.RecSize);
  return Ok;
}

int FileBytes(File& f, uint64_t& bytes) {
  bytes = 0;
  if (!f.IsOpen()) return InvalidHandle;
  struct stat st {};
  if (fstat(f.Fd, &st) != 0) return AccessDenied;
  bytes = static_cast<uint64_t>(st.st_size);
  return Ok;
}

int FileSize(File& f, uint32_t& records) {
  uint64_t bytes = 0;
  const int err = FileBytes(f, bytes);
  records = err == Ok ? static_cast<uint32_t>(bytes / f.RecSize) : 0;
  return err;
}

int Truncate(File& f) {
  if (!f.IsOpen()) return InvalidHandle;
  if (ftruncate(f.Fd, static_cast<off_t>(f.Pos)) != 0) return AccessDenied;
  if (f.BufStart + f.BufLen > f.Pos) f.BufLen = f.Pos > f.BufStart ? f.Pos - f.BufStart : 0;
  return Ok;
}

int Sync(File& f) {
  if (!f.IsOpen()) return InvalidHandle;
  return fsync(f.Fd) == 0 ? Ok : WriteFault;
}

// The target, when it exists, is replaced at once by rename(2) and keeps its
// host name; a new target gets the name as given.
int Rename(std::string_view oldDosPath, std::string_view newDosPath) {
  detail::Resolved from, to;
  if (int e = detail::Resolve(oldDosPath, from); e != Ok) return e;
  if (from.Leaf.empty()) return AccessDenied;
  if (!from.Found) return FileNotFound;
  if (int e = detail::Resolve(newDosPath, to); e != Ok) return e;
  if (to.Leaf.empty()) return InvalidName;
  std::string src = detail::JoinHost(from.HostFolder, from.LeafHost), dst;
  if (to.Found) {
    dst = detail::JoinHost(to.HostFolder, to.LeafHost);
    if (dst == src) return Ok;
    if (to.LeafIsDir) return AccessDenied;  // a folder is never replaced
  } else {
    if (!detail::ValidNewName(to.Leaf)) return InvalidName;
    dst = detail::NewHostPath(to);
  }
  detail::ForgetFolders();
  if (rename(src.c_str(), dst.c_str()) != 0) return detail::ErrnoToDos(errno);
  detail::ForgetLeftover(src);
  return Ok;
}

int Erase(std::string_view dosPath) {
  detail::Resolved r;
  if (int e = detail::Resolve(dosPath, r); e != Ok) return e;
  if (r.Leaf.empty() || r.LeafIsDir) return AccessDenied;
  if (!r.Found) return FileNotFound;
  std::string host = detail::JoinHost(r.HostFolder, r.LeafHost);
  detail::ForgetFolders();
  if (unlink(host.c_str()) != 0) return detail::ErrnoToDos(errno);
  detail::ForgetLeftover(host);
  return Ok;
}

}  // namespace dos
