// Disks that fill up or refuse writes, for the fault tests.
//
// SmallFs mounts a tmpfs of a few kilobytes on a fresh folder: a real file
// system that runs out of room, or that can be made read-only. Mounting
// needs root (CI runs as root); where it is refused, Mounted() is false and
// Why() says why, and the tests fall back on dos::SetWriteLimit.
#pragma once
#include <cstddef>
#include <string>

class SmallFs {
 public:
  // inodes, when not 0, bounds the number of files and folders it can hold.
  explicit SmallFs(size_t bytes = 64 * 1024, size_t inodes = 0);
  ~SmallFs();  // unmounts (lazily when something still holds it) and removes the folder
  SmallFs(const SmallFs&) = delete;
  SmallFs& operator=(const SmallFs&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }
  const std::string& Path() const { return path_; }

  // Takes every free byte with a filler file at the root of the file
  // system; what is left is only the unused tail of the last block of the
  // files already there.
  void Fill();
  // Gives the filler's room back.
  void Unfill();
  // Takes every free inode with empty files: no new file can be made, while
  // the files already there can still be written (a SmallFs made with a
  // bound on its inodes).
  void FillInodes();
  // The file system turns read-only (even root cannot write then).
  bool RemountReadOnly();
  // Free bytes as the file system counts them.
  long long FreeBytes() const;

 private:
  std::string path_;
  std::string filler_;
  bool mounted_ = false;
  std::string why_;
};

// Host file helpers for the fault tests (fixtures are set up directly).
std::string ReadHostFile(const std::string& path);
void WriteHostFile(const std::string& path, const std::string& bytes);
