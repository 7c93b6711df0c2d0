/*
 * Reduces a DOS path to the device and inode of its host folder.
 */
#include <sys/stat.h>

#include "dos/dos.h"

namespace dos {

bool GetFolderId(std::string_view dosPath, FolderId& id) {
  std::optional<std::string> host = HostPath(dosPath);
  if (!host) return false;
  struct stat st {};
  // stat follows links, so a link yields its target's id; failure leaves id untouched.
  if (stat(host->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  id.Device = static_cast<uint64_t>(st.st_dev);
  id.Inode = static_cast<uint64_t>(st.st_ino);
  return true;
}

}  // namespace dos
