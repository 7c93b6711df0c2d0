// Transfers against the real lrzsz programs over a socat pseudo-terminal
// pair: COM1 is end A, the lrzsz program works on end B.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "com1_setup.h"
#include "dos/dos.h"
#include "console/headless/headless.h"
#include "serial/serial.h"
#include "support/lrzsz_peer.h"
#include "support/pty_peer.h"
#include "support/tempdir.h"
#include "transfer/xmodem/crc.h"

struct TestFile {
  std::string Name;
  std::string Content;
};

inline std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

// The files every interop case moves: empty, one byte, exactly 1 KB, and
// one that needs many packets and several rings.
inline std::vector<TestFile> InteropFiles() {
  return {{"EMPTY.BIN", ""}, {"ONE.BIN", "\x1A"}, {"K1.BIN", RandomBytes(1024, 1)}, {"BIG.BIN", RandomBytes(70000, 2)}};
}

// The folder entry whose name matches case-insensitively (rb may change case).
inline std::string FindFile(const std::string& folder, const std::string& name) {
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    std::string n = e.path().filename().string();
    if (std::equal(n.begin(), n.end(), name.begin(), name.end(),
                   [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
      return e.path().string();
  }
  return {};
}

struct LrzszFixture : ::testing::Test {
  console::headless::HeadlessConsole* hc = nullptr;
  TempDir dir;
  std::string snd, rcv;
  std::unique_ptr<SocatPair> pair;
  void SetUp() override {
    if (!LrzszAvailable()) GTEST_SKIP() << "lrzsz or socat missing";
    hc = &console::headless::Install(25);
    snd = dir.Mkdir("snd");
    rcv = dir.Mkdir("rcv");
    pair = std::make_unique<SocatPair>(dir.Path(), 170);
    ASSERT_TRUE(pair->Ready());
    ASSERT_TRUE(OpenCom1WithDriveT(pair->A, dir.Path()));
    ASSERT_EQ(dos::ChangeFolder("T:\\SND"), 0);
  }
  void TearDown() override { ClosePort(1); }
  void WriteFiles(const std::vector<TestFile>& files) {
    for (const auto& f : files) dir.Write("snd/" + f.Name, f.Content);
  }
  std::string Screen() const { return hc->Dump(); }
  size_t Count(const std::string& utf8) const {
    std::string s = hc->Dump();
    size_t n = 0;
    for (size_t at = s.find(utf8); at != std::string::npos; at = s.find(utf8, at + 1)) ++n;
    return n;
  }
};

// What a receiver that keeps the padding holds: the content, then 1Ah up to
// the end of the last packet.
inline bool PaddedCopy(const std::string& got, const std::string& content) {
  if (got.size() < content.size() || got.size() % 128 != 0 || got.size() - content.size() > 1024) return false;
  if (got.compare(0, content.size(), content) != 0) return false;
  return std::all_of(got.begin() + static_cast<long>(content.size()), got.end(), [](char c) { return c == 0x1A; });
}
