#include "fuzz_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "dos/dos.h"

const std::string& FuzzFolder() {
  static const std::string path = [] {
    char tmpl[] = "/tmp/vorlane-fuzz-XXXXXX";
    if (!mkdtemp(tmpl)) abort();
    setenv("VORLANE_DRIVE_D", tmpl, 1);
    if (chdir(tmpl) != 0) abort();
    dos::InitDrives();
    return std::string(tmpl);
  }();
  return path;
}

void BackToFuzzFolder() {
  FuzzFolder();
  if (dos::ChangeFolder("D:\\") != 0) abort();
}

void WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream out(FuzzFolder() + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
