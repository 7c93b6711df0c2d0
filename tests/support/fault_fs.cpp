/*
 * Mounts a small tmpfs on a fresh temporary folder, drives it into running out of bytes or inodes
 * or into being read-only, and takes it down again on destruction. The constructor records whether
 * the mount worked; Fill and FillInodes do not check that, so callers ask Mounted() first. Two
 * free functions read and write whole host files.
 */
#include "support/fault_fs.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

SmallFs::SmallFs(size_t bytes, size_t inodes) {
  std::string tmpl = (fs::temp_directory_path() / "vorlane-smallfs-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  filler_ = path_ + "/filler";
  std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
  if (inodes != 0) options += ",nr_inodes=" + std::to_string(inodes);
  // A refused mount does not throw: the folder stays as a plain one and the reason is kept.
  if (mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
    mounted_ = true;
  else
    why_ = std::string("mount tmpfs: ") + std::strerror(errno);
}

SmallFs::~SmallFs() {
  if (mounted_ && umount2(path_.c_str(), 0) != 0) umount2(path_.c_str(), MNT_DETACH);
  std::error_code ec;
  // Comes after the unmount, so it normally finds just the empty mount point; the error code keeps
  // the destructor from throwing.
  fs::remove_all(path_, ec);
}

void SmallFs::Fill() {
  int fd = open(filler_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create the filler: " + std::string(std::strerror(errno)));
  static const char block[4096] = {};
  // Big pieces first, then single bytes into the tail of the last block.
  for (size_t piece : {sizeof block, size_t{1}})
    for (;;) {
      // A short write counts as progress; only a failure or zero ends this piece size.
      ssize_t n = write(fd, block, piece);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
    }
  close(fd);
}

void SmallFs::Unfill() { unlink(filler_.c_str()); }

void SmallFs::FillInodes() {
  for (int i = 0; i < 100000; ++i) {
    std::string name = path_ + "/inode" + std::to_string(i);
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // The first failed create ends the loop; Unfill does not remove these files.
    if (fd < 0) return;
    close(fd);
  }
}

bool SmallFs::RemountReadOnly() {
  return mounted_ &&
         mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

long long SmallFs::FreeBytes() const {
  struct statvfs s {};
  if (statvfs(path_.c_str(), &s) != 0) return -1;
  // Blocks times their size: 3 free blocks of 4096 give 12288.
  return static_cast<long long>(s.f_bavail) * static_cast<long long>(s.f_frsize);
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  // A file that cannot be opened yields an empty string.
  ss << in.rdbuf();
  return ss.str();
}

void WriteHostFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}
