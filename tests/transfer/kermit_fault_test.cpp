// Kermit through a line that corrupts, drops and repeats bytes, against
// C-Kermit: a file is reported complete only when it arrived identical,
// and every transfer ends, with its outcome on the screen.
#include <iostream>
#include <map>

#include "kermit_fixture.h"
#include "support/pty_relay.h"

namespace {

// The relay is not a member because sending and receiving give its two directions opposite fault
// rates. hc stays null when SetUp skips, yet gtest still runs TearDown, so TearDown must not use
// it.
struct KermitFaultyLine : ::testing::Test {
  console::headless::HeadlessConsole* hc = nullptr;
  TempDir dir;
  PtyPeer nearEnd, farEnd;
  std::string src, rcv;

  void SetUp() override {
    if (!KermitPeersAvailable()) GTEST_SKIP() << "kermit missing";
    hc = &console::headless::Install(50);
    hc->RealTime = true;
    src = dir.Mkdir("SRC");
    rcv = dir.Mkdir("RCV");
    ASSERT_TRUE(OpenCom1WithDriveT(nearEnd.SlavePath(), dir.Path()));
    TransferState.TransferPort = 1;
    kermit::ResetKermitOptions();
    // Set after the reset, which would undo them. With waits of one second, many losses fit into
    // the 40 s watchdog.
    kermit::KermitOptions.FirstWaitMs = 1000;
    kermit::KermitOptions.OurTimeoutS = 1;
  }
  void TearDown() override {
    kermit::ResetKermitOptions();
    ClosePort(1);
  }
  std::vector<TestFile> Files() {
    // Fixed seeds give the same bytes on each call. F2.BIN is 256 + 3000 = 3256 bytes and begins
    // with each byte value once, so control and 8-bit bytes cross the bad line too.
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    return {{"F1.BIN", RandomBytes(9000, 11)}, {"F2.BIN", all + RandomBytes(3000, 12)}};
  }
  // The files the screen reports complete: the name of the last file line
  // above each " -> Transfert complet !".
  std::vector<std::string> ReportedComplete() const {
    std::vector<std::string> out;
    std::string current;
    for (int y = 1; y <= 50; ++y) {
      std::string row = hc->Row(y);
      // " Fichier " is 9 characters, so in " Fichier F1.BIN ..." the name starts at 9, the next
      // space is at 15 and substr(9, 6) gives F1.BIN. With no space after the name, npos - 9 is
      // still huge and takes the rest of the row.
      if (row.rfind(" Fichier ", 0) == 0) current = row.substr(9, row.find(' ', 9) - 9);
      if (row.find("-> Transfert complet !") != std::string::npos) out.push_back(current);
    }
    return out;
  }
  bool ShowsOutcome() const {
    std::string s = hc->Dump();
    return s.find("-> Batch transfert complet !") != std::string::npos ||
           s.find("Paquet TIMEOUT") != std::string::npos || s.find("Erreur du correspondant") != std::string::npos ||
           s.find("Fichier incomplet") != std::string::npos;
  }
};

// Faults in the bulk direction are rarer per byte: its packets are long.
const FaultRates kBulk{1.0 / 3000, 1.0 / 4000, 1.0 / 4000};
// The three rates add up to 1/60 per byte here and to 1/1200 in kBulk, so the 12256 bytes of the
// two files meet about ten faults, more once prefixing lengthens them.
const FaultRates kReplies{1.0 / 150, 1.0 / 200, 1.0 / 200};
// Goes in front of the action, hence the closing comma. CKermit() has set its time-outs to 2 by
// then, so these later commands win.
const char* const kQuick = "set receive timeout 1, set send timeout 1 fixed, set retry-limit 20, ";

void SendThroughFaults(KermitFaultyLine& t, uint32_t seed) {
  PtyRelay relay(t.nearEnd, t.farEnd, kBulk, kReplies, seed);
  auto files = t.Files();
  for (const auto& f : files) t.dir.Write("SRC/" + f.Name, f.Content);
  ASSERT_EQ(dos::ChangeFolder("T:\\SRC"), 0);
  LrzszPeer peer("", t.rcv, CKermit(t.farEnd.SlavePath(), std::string(kQuick) + "receive"), 60, 200);
  KeyWatchdog dog(40000);
  // Failure is allowed on such a line, but the call must return before the watchdog fires and the
  // screen must say how it ended.
  bool ok = KermitSendFiles({"F1.BIN", "F2.BIN"});
  dog.Disarm();
  EXPECT_FALSE(dog.Fired()) << t.hc->Dump();
  EXPECT_TRUE(t.ShowsOutcome()) << t.hc->Dump();
  // The peer must finish writing before its files are read. After a failure it may still be
  // retrying, so it gets only 3 s.
  peer.Wait(ok ? 10000 : 3000);
  // A batch reported whole is whole at the other end.
  if (ok) {
    for (const auto& f : files) EXPECT_EQ(t.dir.Read("RCV/" + f.Name), f.Content) << f.Name << " seed " << seed;
  }
  std::cout << "seed " << seed << ": " << relay.Faults() << " faults, " << (ok ? "sent" : "failed") << "\n";
}

void ReceiveThroughFaults(KermitFaultyLine& t, uint32_t seed) {
  PtyRelay relay(t.nearEnd, t.farEnd, kReplies, kBulk, seed);
  auto files = t.Files();
  for (const auto& f : files) t.dir.Write("SRC/" + f.Name, f.Content);
  ASSERT_EQ(dos::ChangeFolder("T:\\RCV"), 0);
  LrzszPeer peer("", t.src, CKermit(t.farEnd.SlavePath(), std::string(kQuick) + "msend /binary F1.BIN F2.BIN"), 60,
                 300);
  KeyWatchdog dog(40000);
  bool ok = KermitReceiveFiles();
  dog.Disarm();
  EXPECT_FALSE(dog.Fired()) << t.hc->Dump();
  EXPECT_TRUE(t.ShowsOutcome()) << t.hc->Dump();
  std::map<std::string, std::string> content;
  for (const auto& f : files) content[f.Name] = f.Content;
  // Judged file by file even when the batch failed: if F1.BIN is marked complete and F2.BIN is
  // not, only F1.BIN is compared.
  auto complete = t.ReportedComplete();
  for (const auto& name : complete) EXPECT_EQ(t.dir.Read("RCV/" + name), content[name]) << name << " seed " << seed;
  // Success must account for both files, since the loop above would not notice one that was
  // skipped.
  if (ok) {
    EXPECT_EQ(complete.size(), files.size()) << t.hc->Dump();
  }
  peer.Wait(3000);
  std::cout << "seed " << seed << ": " << relay.Faults() << " faults, " << complete.size() << " complete\n";
}

TEST_F(KermitFaultyLine, SendSeed1) { SendThroughFaults(*this, 1); }
TEST_F(KermitFaultyLine, SendSeed2) { SendThroughFaults(*this, 2); }
TEST_F(KermitFaultyLine, SendSeed3) { SendThroughFaults(*this, 3); }
TEST_F(KermitFaultyLine, ReceiveSeed1) { ReceiveThroughFaults(*this, 1); }
TEST_F(KermitFaultyLine, ReceiveSeed2) { ReceiveThroughFaults(*this, 2); }
TEST_F(KermitFaultyLine, ReceiveSeed3) { ReceiveThroughFaults(*this, 3); }

}  // namespace
