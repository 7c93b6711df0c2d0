// A file received from the calculator into a folder whose disk fills up:
// on a real tmpfs of 64 KB when it can be mounted, and always with the DOS
// layer's write limit. The receiver shows code 11, stops the sender with
// CAN and ends the file as failed; the program goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "dos/dos.h"
#include "console/headless/headless.h"
#include "serial/serial.h"
#include "support/fault_fs.h"
#include "support/full_disk.h"
#include "support/pty_peer.h"
#include "support/tempdir.h"
#include "transfer/xmodem/crc.h"
#include "transfer/xmodem/receiver.h"
#include "transfer_fixture.h"

namespace {

using namespace peer;

class ReceiveDiskFullTest : public FullDiskTest {
 protected:
  void SetUp() override {
    UseDisk(folder_);
    if (IsSkipped()) return;
    hc_ = &console::headless::Install(25);
    ASSERT_TRUE(OpenCom1WithDriveT(line_.SlavePath(), folder_));
    ASSERT_EQ(dos::ChangeFolder("T:\\"), dos::Ok);
  }
  void TearDown() override {
    ClosePort(1);
    dos::ChangeFolder("C:\\");
    unsetenv("VORLANE_DRIVE_T");
    dos::InitDrives();
    ReleaseDisk();
  }
  uint8_t Next(int ms = 5000) {
    std::string s = line_.Read(1, ms);
    return s.empty() ? 0xFF : static_cast<uint8_t>(s[0]);
  }

  PtyPeer line_;
  std::string folder_;
  console::headless::HeadlessConsole* hc_ = nullptr;

 private:
};

INSTANTIATE_FULL_DISK_SUITE(ReceiveDiskFullTest);

// YMODEM, a file of four packets; the disk has room for one packet at most.
TEST_P(ReceiveDiskFullTest, ShowsCode11AndCancelsTheSender) {
  Exhaust(128 + 10);
  std::string afterData;
  PeerThread sender([&] {
    if (Next() != 'C') return;
    line_.Send(Frame(0, Header("BIG.BIN", "512")));
    if (Next() != ACK || Next() != 'C') return;
    for (uint8_t block = 1; block <= 4; ++block) {
      line_.Send(Frame(block, std::string(128, static_cast<char>('a' + block))));
      std::string reply = line_.Read(1, 5000);
      if (reply != std::string(1, ACK)) {
        afterData = reply + line_.ReadQuiet(300, 3000);
        return;
      }
    }
    line_.SendByte(EOT);
    afterData = line_.ReadQuiet(300, 3000);
  });
  std::string name;
  std::string screen;
  hc_->Keys("Space Space");  // the two start exchanges; the panel's key is not given
  KeyWatchdog dog(10000);
  try {
    xmodem::ReceiveFiles(Com1(), name, 'C', true);
  } catch (const console::headless::ScriptExhausted& e) {
    screen = e.what();
  }
  sender.Join();
  dog.Disarm();
  EXPECT_FALSE(dog.Fired());
  EXPECT_NE(screen.find(" Plus de  PLACE DISQUE"), std::string::npos) << screen;
  EXPECT_NE(afterData.find(std::string(2, CAN)), std::string::npos) << "the sender is stopped with CAN";
}

// Given the key, the receive ends as failed and the program goes on.

TEST_P(ReceiveDiskFullTest, EndsAsFailedOnceThePanelIsClosed) {
  Exhaust(128 + 10);
  PeerThread sender([&] {
    if (Next() != 'C') return;
    line_.Send(Frame(0, Header("BIG.BIN", "512")));
    if (Next() != ACK || Next() != 'C') return;
    for (uint8_t block = 1; block <= 4; ++block) {
      line_.Send(Frame(block, std::string(128, 'z')));
      if (Next() != ACK) return;
    }
  });
  std::string name;
  hc_->Keys("Space Space Space");
  KeyWatchdog dog(10000);
  EXPECT_FALSE(xmodem::ReceiveFiles(Com1(), name, 'C', true));
  sender.Join();
  dog.Disarm();
  EXPECT_FALSE(dog.Fired());
  EXPECT_EQ(name, "BIG.BIN");
  EXPECT_LE(ReadHostFile(folder_ + "/BIG.BIN").size(), 128u + 10u) << "nothing beyond what the disk took";
}

}  // namespace
