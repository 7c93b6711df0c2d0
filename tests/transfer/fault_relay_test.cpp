// Transfers with lrzsz through a line that corrupts, drops and repeats
// bytes: each file either arrives identical with the success message, or
// the transfer ends with a failure message. Never success for a file that
// differs.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "support/pty_relay.h"
#include "transfer/xmodem/packet.h"
#include "transfer/xmodem/receiver.h"
#include "transfer/xmodem/sender.h"
#include "lrzsz_fixture.h"

namespace {

// A match on one entry is enough, and the leading blanks are part of the text searched for.
const char* const kFailureMessages[] = {" Pas synchronisé !", " Paquet TIMEOUT .",   "STOP du receveur",
                                        "EOT non reçonnu",    "Arrêt de l'envoyeur", "Attente d'un SOH/STX/EOT/CAN",
                                        "Paquet Timeout",     "Ne peut ouvrir ",     "*** ARRET ***"};

// The program's COM1 is on nearEnd and lrzsz runs on farEnd. The relay joining them is left to
// each test body, because its rates and seed differ from test to test.
struct FaultyLine : ::testing::Test {
  console::headless::HeadlessConsole* hc = nullptr;
  TempDir dir;
  PtyPeer nearEnd, farEnd;
  std::string src, rcv;

  void SetUp() override {
    if (!LrzszAvailable()) GTEST_SKIP() << "lrzsz missing";
    hc = &console::headless::Install(25);
    src = dir.Mkdir("SRC");
    rcv = dir.Mkdir("RCV");
    ASSERT_TRUE(OpenCom1WithDriveT(nearEnd.SlavePath(), dir.Path()));
  }
  void TearDown() override { ClosePort(1); }
  bool ShowsFailure() const {
    std::string s = hc->Dump();
    for (const char* m : kFailureMessages)
      if (s.find(m) != std::string::npos) return true;
    return false;
  }
  std::vector<TestFile> Files() { return {{"F1.BIN", RandomBytes(9000, 11)}, {"F2.BIN", RandomBytes(5000, 12)}}; }
};

std::string LastLines(const console::headless::HeadlessConsole& hc) {
  std::string out;
  for (int y = 1; y <= 25; ++y) {
    std::string r = hc.Row(y);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased and then left out.
    r.erase(r.find_last_not_of(' ') + 1);
    if (!r.empty()) out += "  | " + r + "\n";
  }
  return out;
}

// Faults in what we send are frequent; replies are few bytes, so their rate is higher.
const FaultRates kToFar{1.0 / 8000, 1.0 / 20000, 1.0 / 20000};
// The three rates add up to 1/75, against 9/40000 in kToFar: about 59 times as many.
const FaultRates kToNear{1.0 / 150, 1.0 / 300, 1.0 / 300};

// Passes on success and on failure alike, as long as the return value agrees with the evidence:
// true needs an identical copy in RCV, false needs a failure message on the screen.
void SendThroughFaults(FaultyLine& t, uint32_t seed) {
  PtyRelay relay(t.nearEnd, t.farEnd, kToFar, kToNear, seed);
  auto files = t.Files();
  for (const auto& f : files) t.dir.Write("SRC/" + f.Name, f.Content);
  ASSERT_EQ(dos::ChangeFolder("T:\\SRC"), 0);
  LrzszPeer rb(t.farEnd.SlavePath(), t.rcv, {"rb", "-y", "-u", "-t", "10"}, 60);
  KeyWatchdog dog(40000);
  std::vector<bool> sent;
  bool ok = true;
  for (const auto& f : files) {
    // The first failure ends the batch, so sent covers just the files tried and its indexes match
    // those of files.
    if (!ok) break;
    t.hc->ClearEvents();
    ok = xmodem::SendFile(Com1(), f.Name, true, true);
    sent.push_back(ok);
    if (!ok) {
      EXPECT_TRUE(t.ShowsFailure()) << t.hc->Dump();
    }
  }
  if (ok) xmodem::SendBatchEnd(Com1());
  // rb has to finish writing before its copies are read back.
  rb.Wait(15000);
  for (size_t i = 0; i < sent.size(); ++i) {
    // A failed file may be partial, so it is not compared: with F1 sent and F2 failed, sent is
    // {true, false} and F1 alone is read.
    if (sent[i]) {
      EXPECT_EQ(t.dir.Read("RCV/" + files[i].Name), files[i].Content) << files[i].Name << " seed " << seed;
    }
  }
  std::string summary;
  for (size_t i = 0; i < sent.size(); ++i) summary += files[i].Name + (sent[i] ? " sent, " : " failed");
  std::cout << "seed " << seed << ": " << relay.Faults() << " faults; " << summary << "\n" << LastLines(*t.hc);
}

void ReceiveThroughFaults(FaultyLine& t, uint32_t seed) {
  // The third argument covers near to far, here our short replies, so it takes the high rates.
  PtyRelay relay(t.nearEnd, t.farEnd, kToNear, kToFar, seed);  // the bulk now comes from far
  auto files = t.Files();
  std::vector<std::string> cmd = {"sb", "-k", "-t", "10"};
  for (const auto& f : files) {
    t.dir.Write("SRC/" + f.Name, f.Content);
    cmd.push_back(f.Name);
  }
  ASSERT_EQ(dos::ChangeFolder("T:\\RCV"), 0);
  // sb gets bare file names, so it runs in SRC while the program stores into RCV.
  LrzszPeer sb(t.farEnd.SlavePath(), t.src, cmd, 60);
  // sb waits a minute for a lost ACK: the user gives up sooner.
  KeyWatchdog dog(20000);
  // Two calls for the files and one for the end of the batch, with one to spare; the bound keeps
  // the loop finite.
  for (int call = 0; call < 4; ++call) {
    t.hc->Keys("Space Space");
    std::string name;
    bool ok = xmodem::ReceiveFiles(Com1(), name, xmodem::kModeCrc, true);
    if (!ok) {
      EXPECT_TRUE(t.ShowsFailure()) << t.hc->Dump();
      break;
    }
    // Success without a name means the batch has ended, with no file to compare.
    if (name.empty()) break;
    auto it = std::find_if(files.begin(), files.end(), [&](const TestFile& f) { return f.Name == name; });
    // A header damaged on the line must not pass as a good one: the name has to be one of those
    // offered.
    ASSERT_NE(it, files.end()) << name;
    EXPECT_EQ(t.dir.Read("RCV/" + name), it->Content) << name << " seed " << seed;
  }
  dog.Disarm();
  sb.Wait(1000);
  std::cout << "seed " << seed << ": " << relay.Faults() << " faults\n" << LastLines(*t.hc);
}

// Each seed is a test of its own, with a fresh folder and line, so a failure names its seed.
TEST_F(FaultyLine, SendSeed1) { SendThroughFaults(*this, 1); }
TEST_F(FaultyLine, SendSeed2) { SendThroughFaults(*this, 2); }
TEST_F(FaultyLine, SendSeed3) { SendThroughFaults(*this, 3); }
TEST_F(FaultyLine, ReceiveSeed1) { ReceiveThroughFaults(*this, 1); }
TEST_F(FaultyLine, ReceiveSeed2) { ReceiveThroughFaults(*this, 2); }
TEST_F(FaultyLine, ReceiveSeed3) { ReceiveThroughFaults(*this, 3); }

}  // namespace
