// The fixture of the full-disk tests: each case runs on a real tmpfs of
// 64 KB that fills up, where it can be mounted, and always on a plain
// folder under the DOS layer's write limit, so the behaviour is tested
// everywhere.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "dos/dos.h"
#include "support/fault_fs.h"
#include "support/tempdir.h"

enum class FullDisk { Tmpfs, WriteLimit };
inline void PrintTo(FullDisk d, std::ostream* os) {
  *os << (d == FullDisk::Tmpfs ? "a full tmpfs" : "the write limit");
}

class FullDiskTest : public ::testing::TestWithParam<FullDisk> {
 protected:
  // The folder the case writes to: the tmpfs's root, or sub (the folder
  // itself when empty) of a fresh folder. Where the tmpfs cannot be
  // mounted the case is skipped: SetUp then returns on IsSkipped().
  void UseDisk(std::string& folder, const std::string& sub = "") {
    if (GetParam() == FullDisk::WriteLimit) {
      folder = sub.empty() ? plain_.Path() : plain_.Mkdir(sub);
      return;
    }
    small_ = std::make_unique<SmallFs>();
    if (!small_->Mounted()) GTEST_SKIP() << small_->Why() << "; the WriteLimit case stands in for it";
    folder = small_->Path();
  }
  // The disk runs out: the tmpfs filled up, or only limit more bytes
  // written through the DOS layer.
  void Exhaust(int64_t limit) {
    if (small_)
      small_->Fill();
    else
      dos::SetWriteLimit(limit);
  }
  // The write limit lifted and the tmpfs unmounted, for TearDown.
  void ReleaseDisk() {
    dos::SetWriteLimit(-1);
    small_.reset();
  }
  // The tmpfs, or null on the write limit's case.
  SmallFs* Tmpfs() const { return small_.get(); }

 private:
  TempDir plain_;
  std::unique_ptr<SmallFs> small_;
};

#define INSTANTIATE_FULL_DISK_SUITE(suite)                                                         \
  INSTANTIATE_TEST_SUITE_P(Disks, suite, ::testing::Values(FullDisk::Tmpfs, FullDisk::WriteLimit), \
                           [](const auto& p) { return p.param == FullDisk::Tmpfs ? "Tmpfs" : "WriteLimit"; })
