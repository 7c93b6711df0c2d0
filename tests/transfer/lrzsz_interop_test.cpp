// Our sender and receiver against lrzsz, file by file, byte for byte.
#include <gtest/gtest.h>

#include "transfer/xmodem/packet.h"
#include "transfer/xmodem/receiver.h"
#include "transfer/xmodem/sender.h"
#include "lrzsz_fixture.h"

namespace {

// lrzsz on a pseudo-terminal now and then stalls for about 6 s in the middle
// of a file (its own "Retry 0: TIMEOUT", seen between two lrzsz programs
// too): the bounds leave room for a few such stalls.
constexpr int kPeerSeconds = 60;
constexpr int kWatchdogMs = 40000;

struct LrzszInterop : LrzszFixture {
  // One XMODEM file to rx per run.
  void SendToRx(const std::vector<std::string>& rxArgs, bool use1k) {
    auto files = InteropFiles();
    WriteFiles(files);
    for (const auto& f : files) {
      std::vector<std::string> cmd = rxArgs;
      cmd.push_back(f.Name);
      LrzszPeer rx(pair->B, rcv, cmd, kPeerSeconds, 300);
      KeyWatchdog dog(kWatchdogMs);
      EXPECT_TRUE(xmodem::SendFile(Com1(), f.Name, use1k, false)) << f.Name << "\n" << Screen();
      int rc = rx.Wait(10000);
      EXPECT_EQ(rc, 0) << rx.Log();
      if (rc != 0) return;
      std::string got = TempDirRead("rcv/" + f.Name);
      EXPECT_TRUE(PaddedCopy(got, f.Content)) << f.Name << " " << got.size();
      // Exactly the packets we announced.
      xmodem::PacketCounts c = xmodem::CountPackets(static_cast<int32_t>(f.Content.size()), use1k);
      EXPECT_EQ(got.size(), static_cast<size_t>(c.Count1024) * 1024 + c.Count128 * 128) << f.Name;
    }
  }
  std::string TempDirRead(const std::string& rel) { return dir.Read(rel); }

  // A YMODEM batch to rb: every file, then the batch end.
  void SendToRb(const std::vector<std::string>& rbArgs, bool use1k, bool exactCase) {
    auto files = InteropFiles();
    WriteFiles(files);
    LrzszPeer rb(pair->B, rcv, rbArgs, kPeerSeconds);
    KeyWatchdog dog(kWatchdogMs);
    for (const auto& f : files)
      EXPECT_TRUE(xmodem::SendFile(Com1(), f.Name, use1k, true)) << f.Name << "\n" << Screen();
    EXPECT_TRUE(xmodem::SendBatchEnd(Com1()));
    EXPECT_EQ(rb.Wait(10000), 0) << rb.Log();
    for (const auto& f : files) {
      std::string path = exactCase ? rcv + "/" + f.Name : FindFile(rcv, f.Name);
      ASSERT_FALSE(path.empty()) << f.Name;
      EXPECT_EQ(dir.Read(path.substr(dir.Path().size() + 1)), f.Content) << f.Name;
    }
  }

  // Our XMODEM receiver, one file per sx run.
  void ReceiveFromSx(const std::vector<std::string>& sxArgs) {
    auto files = InteropFiles();
    for (const auto& f : files) dir.Write("src/" + f.Name, f.Content);
    ASSERT_EQ(dos::ChangeFolder("T:\\RCV"), 0);
    for (const auto& f : files) {
      std::vector<std::string> cmd = sxArgs;
      cmd.push_back(f.Name);
      LrzszPeer sx(pair->B, dir.Path() + "/src", cmd, kPeerSeconds);
      hc->Keys("Space");
      KeyWatchdog dog(kWatchdogMs);
      std::string name = f.Name;
      EXPECT_TRUE(xmodem::ReceiveFiles(Com1(), name, xmodem::kNak, false)) << f.Name << "\n" << Screen();
      EXPECT_EQ(sx.Wait(10000), 0) << sx.Log();
      EXPECT_TRUE(PaddedCopy(dir.Read("rcv/" + f.Name), f.Content)) << f.Name;
    }
  }

  // Our YMODEM receiver, the batch of sb, until its empty header.
  void ReceiveFromSb(const std::vector<std::string>& sbArgs) {
    auto files = InteropFiles();
    std::vector<std::string> cmd = sbArgs;
    for (const auto& f : files) {
      dir.Write("src/" + f.Name, f.Content);
      cmd.push_back(f.Name);
    }
    ASSERT_EQ(dos::ChangeFolder("T:\\RCV"), 0);
    LrzszPeer sb(pair->B, dir.Path() + "/src", cmd, kPeerSeconds);
    KeyWatchdog dog(kWatchdogMs);
    std::string name;
    int calls = 0;
    do {
      hc->Keys("Space Space");
      name.clear();
      EXPECT_TRUE(xmodem::ReceiveFiles(Com1(), name, xmodem::kModeCrc, true)) << Screen();
    } while (!name.empty() && ++calls < 10);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(sb.Wait(10000), 0) << sb.Log();
    for (const auto& f : files) EXPECT_EQ(dir.Read("rcv/" + f.Name), f.Content) << f.Name;
  }
};

TEST_F(LrzszInterop, XmodemChecksumToRx) { SendToRx({"rx"}, false); }
TEST_F(LrzszInterop, XmodemCrcToRx) { SendToRx({"rx", "-c"}, false); }
TEST_F(LrzszInterop, Xmodem1KToRx) { SendToRx({"rx", "-c"}, true); }
TEST_F(LrzszInterop, YmodemBatchToRb) { SendToRb({"rb", "-y"}, false, false); }
TEST_F(LrzszInterop, Ymodem1KBatchToRbKeepingCase) { SendToRb({"rb", "-y", "-u"}, true, true); }
TEST_F(LrzszInterop, XmodemFromSx) { ReceiveFromSx({"sx"}); }
TEST_F(LrzszInterop, Xmodem1KFromSx) { ReceiveFromSx({"sx", "-k"}); }
TEST_F(LrzszInterop, YmodemBatchFromSb) { ReceiveFromSb({"sb"}); }
TEST_F(LrzszInterop, Ymodem1KBatchFromSb) { ReceiveFromSb({"sb", "-k"}); }

}  // namespace
