// Kermit against the calculator itself, the GX and the SX ROM in the
// emulator of ../shared/hp48emu: Escape during a send reaches the
// calculator, whose server is back at once; the SX's own error packet when
// its memory is full is shown as it comes. Skipped where the emulator
// harness is not there.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "com1_setup.h"
#include "console/headless/headless.h"
#include "support/calculator_start.h"
#include "support/hp48_calculator.h"
#include "support/pty_peer.h"
#include "support/tempdir.h"
#include "transfer/kermit/kermit.h"
#include "transfer/kermit/session.h"
#include "transfer/session.h"

namespace {

std::string RandomFile(size_t n) {
  std::string s;
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245 + 12345;
    s += static_cast<char>(x >> 24);
  }
  return s;
}

class Hp48EmuKermitInterop : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    StartCalculator(calc_, dir_.Path() + "/emu", Model());
    if (IsSkipped() || HasFatalFailure()) return;
    hc_ = &console::headless::Install(25);
    hc_->RealTime = true;
    dir_.Mkdir("T");
    ASSERT_TRUE(OpenCom1WithDriveT(calc_->Wire(), dir_.Path() + "/T"));
    ASSERT_EQ(dos::ChangeFolder("T:\\"), dos::Ok);
    TransferState.TransferPort = 1;
    kermit::ResetKermitOptions();
  }
  void TearDown() override {
    ClosePort(1);
    unsetenv("VORLANE_DRIVE_T");
    dos::InitDrives();
    calc_.reset();
  }
  virtual std::string Model() { return GetParam(); }
  bool Shows(const std::string& utf8) const { return hc_->Dump().find(utf8) != std::string::npos; }

  TempDir dir_;
  std::unique_ptr<EmulatedCalculator> calc_;
  console::headless::HeadlessConsole* hc_ = nullptr;
};

// Escape in the middle of a send: the error packet goes when the
// calculator can read it, so its server is back at once (it used to retry
// for some 70 s); the next command, started right after, is answered
// within 3 s.
TEST_P(Hp48EmuKermitInterop, EscapeDuringASendReachesTheCalculator) {
  ASSERT_TRUE(calc_->StartBinaryServer()) << calc_->Diagnostics();
  dir_.Write("T/BIGF", RandomFile(20000));
  std::thread user([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    console::PushKey(0x011B);
  });
  {
    KeyWatchdog dog(60000);
    EXPECT_FALSE(KermitSendFiles({"BIGF"}));
  }
  user.join();
  ASSERT_TRUE(Shows("*** ARRET ***")) << hc_->Dump();
  ASSERT_FALSE(Shows("-> Transfert complet")) << "the send ended before Escape:\n" << hc_->Dump();

  // FINISH: one exchange, answered by a server that is back.
  const auto start = std::chrono::steady_clock::now();
  KeyWatchdog dog(3000);
  bool listed = KermitFinish();
  dog.Disarm();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::cout << Model() << ": the server answered " << took.count() << " ms after the stop\n";
  EXPECT_TRUE(listed && !dog.Fired()) << "the server was not back within 3 s:\n"
                                      << hc_->Dump() << "\n"
                                      << calc_->Screen();
}

// The S/SX (32 KB) with its memory nearly full.
class Hp48EmuSxMemoryInterop : public Hp48EmuKermitInterop {
 protected:
  std::string Model() override { return "sx"; }
};

// The SX's memory nearly full (long strings stored), a file sent to it: its
// "Insufficient Memory" ends the send at once, on a line of its own, never
// as a time-out.
TEST_F(Hp48EmuSxMemoryInterop, AFullMemorysErrorIsShownAtOnce) {
  for (const char* line : {"\"AB\" 1 13 START DUP + NEXT 'S' STO", "\"AB\" 1 12 START DUP + NEXT 'T' STO"})
    ASSERT_TRUE(calc_->Run(line)) << calc_->Screen();
  ASSERT_TRUE(calc_->StartBinaryServer()) << calc_->Diagnostics();
  dir_.Write("T/BIGF", RandomFile(16000));
  KeyWatchdog dog(60000);
  EXPECT_FALSE(KermitSendFiles({"BIGF"}));
  dog.Disarm();
  EXPECT_FALSE(dog.Fired()) << hc_->Dump();
  bool ownLine = false;
  for (int y = 1; y <= 25; ++y) ownLine |= hc_->Row(y).rfind("Erreur du correspondant : Insufficient Memory", 0) == 0;
  EXPECT_TRUE(ownLine) << hc_->Dump() << "\n" << calc_->Screen();
  EXPECT_FALSE(Shows("TIMEOUT")) << hc_->Dump();
}

INSTANTIATE_TEST_SUITE_P(Models, Hp48EmuKermitInterop, ::testing::Values("gx", "sx"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
