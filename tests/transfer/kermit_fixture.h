// Kermit transfers against C-Kermit and G-Kermit over a socat
// pseudo-terminal pair: COM1 is end A, the peer works on end B: G-Kermit
// with its standard input and output on it, C-Kermit with the line set to
// it (its remote mode does not answer on a pseudo-terminal).
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "lrzsz_fixture.h"
#include "transfer/kermit/kermit.h"
#include "transfer/kermit/session.h"
#include "transfer/session.h"

// The files every Kermit batch moves: empty, one byte, one packet's worth,
// several packets, many packets, and every byte value (all the prefixes).
inline std::vector<TestFile> KermitFiles() {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  return {{"EMPTY.BIN", ""},
          {"ONE.BIN", "\x01"},
          {"N94.BIN", RandomBytes(94, 3)},
          {"K1.BIN", RandomBytes(1000, 4)},
          {"BIG.BIN", RandomBytes(70000, 5)},
          {"ALL256.BIN", all + all}};
}

inline bool KermitPeersAvailable() {
  return system(
             "command -v kermit >/dev/null 2>&1 && command -v gkermit >/dev/null 2>&1 && "
             "command -v socat >/dev/null 2>&1") == 0;
}

// C-Kermit on the line tty: the commands, then exit. Binary, names as
// they are, a short time-out asked of us and used by it.
inline std::vector<std::string> CKermit(const std::string& tty, const std::string& commands) {
  return {"kermit", "-Y", "-B", "-C",
          "set line " + tty +
              ", set carrier-watch off, set flow none, set file type binary, set transfer mode manual, "
              "set file names literal, set file collision overwrite, set send timeout 2 fixed, "
              "set receive timeout 2, " +
              commands + ", exit"};
}

struct KermitInterop : LrzszFixture {
  void SetUp() override {
    if (!KermitPeersAvailable()) GTEST_SKIP() << "kermit, gkermit or socat missing";
    LrzszFixture::SetUp();
    // Every file's lines of a batch on the screen at once.
    hc = &console::headless::Install(50);
    hc->RealTime = true;
    TransferState.TransferPort = 1;
    kermit::ResetKermitOptions();
    kermit::KermitOptions.FirstWaitMs = 2000;
    kermit::KermitOptions.OurTimeoutS = 2;
  }
  void TearDown() override {
    kermit::ResetKermitOptions();
    LrzszFixture::TearDown();
  }
  // Every file of the batch in folder (host path), byte for byte; lowerCase:
  // the peer stored the names in small letters.
  void ExpectFiles(const std::string& folder, const std::vector<TestFile>& files, bool lowerCase = false) {
    for (const auto& f : files) {
      std::string n = f.Name;
      if (lowerCase)
        for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::string rel = folder + "/" + n;
      ASSERT_TRUE(dir.Exists(rel)) << rel << "\n" << Screen();
      EXPECT_EQ(dir.Read(rel), f.Content) << rel;
    }
  }
  std::vector<std::string> Names(const std::vector<TestFile>& files) {
    std::vector<std::string> out;
    for (const auto& f : files) out.push_back(f.Name);
    return out;
  }
};
