// Drive D mapped onto a fresh temporary folder, which is also the working
// directory, so D:\ is current; everything is put back afterwards.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "dos/dos.h"
#include "support/tempdir.h"

class DriveD : public ::testing::Test {
 protected:
  void SetUp() override {
    char buf[PATH_MAX];
    saved_ = getcwd(buf, sizeof buf) ? buf : "/";
    unsetenv("VORLANE_DRIVE_C");  // C is the host root
    setenv("VORLANE_DRIVE_D", tmp_.Path().c_str(), 1);
    ASSERT_EQ(chdir(tmp_.Path().c_str()), 0);
    dos::InitDrives();
  }
  void TearDown() override {
    dos::SetWriteLimit(-1);
    EXPECT_EQ(chdir(saved_.c_str()), 0);
    for (const char* var : {"VORLANE_DRIVE_C", "VORLANE_DRIVE_D", "VORLANE_DRIVE_E"}) unsetenv(var);
    dos::InitDrives();
  }
  // The names a search of D:\ (or another pattern) shows, in order.
  static std::vector<std::string> Listing(const std::string& pattern, uint8_t mask = dos::AnyFile) {
    std::vector<std::string> names;
    dos::SearchRec rec;
    for (int e = dos::FindFirst(pattern, mask, rec); e == dos::Ok; e = dos::FindNext(rec)) names.push_back(rec.Name);
    return names;
  }

  TempDir tmp_;
  std::string saved_;
};
