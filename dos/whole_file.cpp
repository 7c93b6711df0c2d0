// A whole file read in one piece.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "dos/internal.h"

namespace dos {
namespace {

// The bytes of the open regular file fd, of st.st_size bytes. A file system
// that honours O_NONBLOCK on a regular file may answer EAGAIN: the
// descriptor then goes back to blocking and the read is tried again.
int ReadOpened(int fd, const struct stat& st, std::vector<uint8_t>& bytes) {
  const auto size = static_cast<uint64_t>(st.st_size);
  bytes.resize(size);
  uint64_t got = 0;
  bool blocking = false;
  while (got < size) {
    ssize_t n = pread(fd, bytes.data() + got, std::min<uint64_t>(size - got, 1u << 30), static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && !blocking) {
      blocking = true;
      fcntl(fd, F_SETFL, 0);
      continue;
    }
    if (n <= 0) break;
    got += static_cast<uint64_t>(n);
  }
  if (got == size) return Ok;
  bytes.clear();
  return ReadFault;
}

}  // namespace

// No File is made: the descriptor need not go back to blocking for reads
// of a regular file, and the size is the one the open's check saw.
int ReadWholeFile(std::string_view dosPath, uint64_t maxBytes, std::vector<uint8_t>& bytes, uint64_t& size) {
  bytes.clear();
  size = 0;
  std::string host;
  int fd = -1;
  struct stat st {};
  if (int e = detail::OpenExisting(dosPath, O_RDONLY, host, fd, st); e != Ok) return e;
  size = static_cast<uint64_t>(st.st_size);
  int err = size > maxBytes ? Ok : ReadOpened(fd, st, bytes);
  close(fd);
  return err;
}

}  // namespace dos
