#include "fuzz_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "dos/dos.h"

const std::string& FuzzFolder() {
  static const std::string path = [] {
    // Under TMPDIR when set, so that a script running several targets
    // finds and removes the folders of its own run only.
    const char* base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/vorlane-fuzz-XXXXXX";
    if (!mkdtemp(tmpl.data())) abort();
    setenv("VORLANE_DRIVE_D", tmpl.c_str(), 1);
    if (chdir(tmpl.c_str()) != 0) abort();
    dos::InitDrives();
    return tmpl;
  }();
  return path;
}

void BackToFuzzFolder() {
  FuzzFolder();
  if (dos::ChangeFolder("D:\\") != 0) abort();
}

void WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size) {
  // A new file each time: on ext4 closing a file truncated to nothing and
  // written again waits for its blocks to reach the disk.
  std::string path = FuzzFolder() + "/" + name;
  unlink(path.c_str());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
