// A catalogue that can be read and rewritten in place, but beside which no
// new file can be made: RU_Zedov becomes a link to its records on a small
// file system whose inodes are all taken (root, whom no permission stops,
// cannot make a file there either).
#pragma once
#include <unistd.h>

#include <memory>
#include <string>

#include "support/fault_fs.h"

// Moves the catalogue at host path link there; null when no such file
// system can be mounted (the test is then skipped).
inline std::unique_ptr<SmallFs> CatalogueWithNoRoomBesideIt(const std::string& link) {
  auto small = std::make_unique<SmallFs>(256 * 1024, 16);
  if (!small->Mounted()) return nullptr;
  const std::string target = small->Path() + "/RU_Zedov";
  WriteHostFile(target, ReadHostFile(link));
  small->FillInodes();
  unlink(link.c_str());
  if (symlink(target.c_str(), link.c_str()) != 0) return nullptr;
  return small;
}
