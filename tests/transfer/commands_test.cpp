// The transfer commands of the main screen: settings mapping, port opening
// and closing, the marked files, the receive loop, with lrzsz at the other
// end or a scripted peer.
#include <sys/stat.h>
#include <termios.h>

#include <gtest/gtest.h>

#include "screen/settings.h"
#include "screen/window.h"
#include "transfer/commands.h"
#include "transfer/xmodem/packet.h"
#include "transfer/session.h"
#include "kermit_fixture.h"
#include "lrzsz_fixture.h"
#include "support/fault_fs.h"
#include "transfer_fixture.h"

namespace {

void OpenWorkArea() {
  ResetWindows();
  OpenWindow(kWorkSlot, 27, 10, 79, 24, " T ", 0, 0x1F, 0x17);
}

void UseSettings(const char* port, const char* speed, const char* protocol, bool use1k) {
  ResetAppSettings();
  AppSettings.Port = port;
  AppSettings.Speed = speed;
  AppSettings.Protocol = protocol;
  AppSettings.Use1KBlocks = use1k ? 1 : 0;
}

// The work area keeps the transfer's messages under " Une touche pour
// continuer ...", and the key that ended that wait was taken.
void ExpectMessagesKeptUntilAKey(console::headless::HeadlessConsole& hc, const std::string& outcome) {
  std::string screen = hc.Dump();
  size_t prompt = screen.rfind(" Une touche pour continuer ...");
  ASSERT_NE(prompt, std::string::npos) << screen;
  size_t shown = screen.rfind(outcome, prompt);
  EXPECT_NE(shown, std::string::npos) << outcome << "\n" << screen;
  EXPECT_EQ(hc.KeysLeft(), 0u);
  EXPECT_FALSE(console::KeyPressed());
}

struct CommandTest : LrzszFixture {
  void SetUp() override {
    LrzszFixture::SetUp();
    if (IsSkipped()) return;
    ClosePort(1);  // the commands open it themselves
    ResetTransferState();
    OpenWorkArea();
    MarkedCount = 0;
  }
};

TEST_F(CommandTest, ThreeMarkedFilesInTwoFoldersGoAsOneYmodemBatch) {
  dir.Write("A/F1.BIN", RandomBytes(3000, 5));
  dir.Write("A/F2.BIN", "");
  dir.Write("B/README", "no extension");
  MarkedFiles[0] = {"T:\\A", "F1.BIN"};
  MarkedFiles[1] = {"T:\\B", "README.   "};
  MarkedFiles[2] = {"T:\\A", "F2.BIN"};
  MarkedCount = 3;
  UseSettings("COM1~", "9600~", "Y~mod", true);
  LrzszPeer rb(pair->B, rcv, {"rb", "-y", "-u"}, 40);
  hc->Keys("Space");
  KeyWatchdog dog(30000);
  EXPECT_TRUE(SendMarkedFiles());
  EXPECT_EQ(rb.Wait(10000), 0) << rb.Log();
  EXPECT_FALSE(dog.Fired());
  ExpectMessagesKeptUntilAKey(*hc, "Paquet n°0-> Batch transfert complet !");
  EXPECT_EQ(dir.Read("rcv/F1.BIN"), dir.Read("A/F1.BIN"));
  EXPECT_EQ(dir.Read("rcv/README"), "no extension");
  EXPECT_TRUE(dir.Exists("rcv/F2.BIN"));
  EXPECT_EQ(dir.Read("rcv/F2.BIN"), "");
  EXPECT_EQ(hc->Bells(), 1);
  EXPECT_TRUE(TransferState.LastTransferOk);
  EXPECT_FALSE(PortIsOpen(1));
  EXPECT_EQ(dos::CurrentFolder(), "T:\\A");
  EXPECT_EQ(MarkedCount, 3);  // sending keeps the marks
}

// Before the first packet, each damaged HP48 file is named with a question;
// N (or Enter, the default) leaves it out, O sends it, the others go.
TEST_F(CommandTest, DamagedObjectsAreAskedAboutBeforeTheBatch) {
  std::string lib = ReadHostFile(std::string(VORLANE_SOURCE_DIR) + "/tests/fixtures/hp48/UTIL/tea48.lib");
  lib[400] ^= 0x10;
  dir.Write("A/BAD1.LIB", lib);
  dir.Write("A/GOOD.HP", ReadHostFile(std::string(VORLANE_SOURCE_DIR) + "/tests/fixtures/hp48/MATH/Math.obj"));
  dir.Write("A/BAD2.LIB", lib.substr(0, 700));
  dir.Write("A/NOTE.TXT", "not an HP48 file");
  MarkedFiles[0] = {"T:\\A", "BAD1.LIB"};
  MarkedFiles[1] = {"T:\\A", "GOOD.HP"};
  MarkedFiles[2] = {"T:\\A", "BAD2.LIB"};
  MarkedFiles[3] = {"T:\\A", "NOTE.TXT"};
  MarkedCount = 4;
  UseSettings("COM1~", "9600~", "Y~mod", false);
  LrzszPeer rb(pair->B, rcv, {"rb", "-y", "-u"}, 40);
  hc->Keys("x Enter O Space");  // x is no answer
  KeyWatchdog dog(30000);
  EXPECT_TRUE(SendMarkedFiles());
  EXPECT_EQ(rb.Wait(10000), 0) << rb.Log();
  EXPECT_FALSE(dog.Fired());
  EXPECT_EQ(hc->KeysLeft(), 0u);
  EXPECT_FALSE(dir.Exists("rcv/BAD1.LIB"));
  EXPECT_EQ(dir.Read("rcv/GOOD.HP"), dir.Read("A/GOOD.HP"));
  EXPECT_EQ(dir.Read("rcv/BAD2.LIB"), dir.Read("A/BAD2.LIB"));
  EXPECT_EQ(dir.Read("rcv/NOTE.TXT"), "not an HP48 file");
}

// Kermit mode: the marked files of two folders go as one batch to
// C-Kermit, without the damaged one the user left out, and the messages
// stay until a key.
TEST_F(CommandTest, KermitBatchWithoutTheFilesLeftOut) {
  if (!KermitPeersAvailable()) GTEST_SKIP() << "kermit, gkermit or socat missing";
  std::string lib = ReadHostFile(std::string(VORLANE_SOURCE_DIR) + "/tests/fixtures/hp48/UTIL/tea48.lib");
  lib[400] ^= 0x10;
  dir.Write("A/BAD1.LIB", lib);
  dir.Write("B/GOOD.HP", ReadHostFile(std::string(VORLANE_SOURCE_DIR) + "/tests/fixtures/hp48/MATH/Math.obj"));
  dir.Write("A/NOTE.TXT", "not an HP48 file");
  MarkedFiles[0] = {"T:\\A", "BAD1.LIB"};
  MarkedFiles[1] = {"T:\\B", "GOOD.HP"};
  MarkedFiles[2] = {"T:\\A", "NOTE.TXT"};
  MarkedCount = 3;
  UseSettings("COM1~", "9600~", "K~erm", false);
  LrzszPeer receiver("", rcv, CKermit(pair->B, "receive"), 40);
  hc->Keys("N Space");
  KeyWatchdog dog(30000);
  EXPECT_TRUE(SendMarkedFiles());
  EXPECT_EQ(receiver.Wait(10000), 0) << receiver.Log();
  EXPECT_FALSE(dog.Fired());
  ExpectMessagesKeptUntilAKey(*hc, " -> Transfert complet !");
  EXPECT_FALSE(dir.Exists("rcv/BAD1.LIB"));
  EXPECT_EQ(dir.Read("rcv/GOOD.HP"), dir.Read("B/GOOD.HP"));
  EXPECT_EQ(dir.Read("rcv/NOTE.TXT"), "not an HP48 file");
  EXPECT_TRUE(TransferState.LastTransferOk);
  EXPECT_EQ(hc->Bells(), 1);
}

TEST_F(CommandTest, XmodemFileWaitsForAKeyAfterItsSuccess) {
  dir.Write("A/ONE.HP", "%%HP: T(3);");
  MarkedFiles[0] = {"T:\\A", "ONE.HP"};
  MarkedCount = 1;
  UseSettings("COM1~", "9600~", "X~mod", false);
  LrzszPeer rx(pair->B, rcv, {"rx", "ONE.HP"}, 30, 300);
  hc->Keys("Space");
  KeyWatchdog dog(20000);
  EXPECT_TRUE(SendMarkedFiles());
  EXPECT_EQ(rx.Wait(10000), 0) << rx.Log();
  EXPECT_TRUE(PaddedCopy(dir.Read("rcv/ONE.HP"), "%%HP: T(3);"));
  EXPECT_TRUE(console::KeyPressed());  // the key that ended the wait stays
  EXPECT_EQ(hc->Bells(), 1);
}

TEST_F(CommandTest, ReceiveCommandTakesAYmodemBatchIntoTheCurrentFolder) {
  dir.Write("src/P1.HP", RandomBytes(2000, 7));
  dir.Write("src/P2.HP", RandomBytes(100, 8));
  ASSERT_EQ(dos::ChangeFolder("T:\\RCV"), 0);
  UseSettings("COM1~", "9600~", "Y~mod", false);
  LrzszPeer sb(pair->B, dir.Path() + "/src", {"sb", "P1.HP", "P2.HP"}, 40);
  hc->Keys("Space Space Space Space Space Space");
  KeyWatchdog dog(30000);
  EXPECT_TRUE(ReceiveCommand());
  EXPECT_EQ(sb.Wait(10000), 0) << sb.Log();
  ExpectMessagesKeptUntilAKey(*hc, "-> Batch transfert complet !");
  EXPECT_EQ(dir.Read("rcv/P1.HP"), dir.Read("src/P1.HP"));
  EXPECT_EQ(dir.Read("rcv/P2.HP"), dir.Read("src/P2.HP"));
  EXPECT_EQ(TransferState.TransferName, "");
  EXPECT_EQ(hc->Bells(), 1);
}

TEST_F(CommandTest, ReceiveCommandXmodemUnderATypedName) {
  dir.Write("src/OUT.BIN", RandomBytes(1500, 9));
  ASSERT_EQ(dos::ChangeFolder("T:\\RCV"), 0);
  UseSettings("COM1~", "9600~", "X~mod", false);
  LrzszPeer sx(pair->B, dir.Path() + "/src", {"sx", "-k", "OUT.BIN"}, 30);
  hc->Keys("TYPED.BIN Enter Space Space");
  KeyWatchdog dog(20000);
  EXPECT_TRUE(ReceiveCommand());
  EXPECT_EQ(sx.Wait(10000), 0) << sx.Log();
  ExpectMessagesKeptUntilAKey(*hc, " -> Transfert complet !");
  EXPECT_TRUE(PaddedCopy(dir.Read("rcv/TYPED.BIN"), dir.Read("src/OUT.BIN")));
  EXPECT_TRUE(TransferState.LastTransferOk);
}

struct CommandScriptTest : TransferFixture {
  void SetUp() override {
    TransferFixture::SetUp();
    ClosePort(1);
    ResetTransferState();
    OpenWorkArea();
  }
};

TEST_F(CommandScriptTest, EmptyNameReceivesNothingButOpensClosesAndBeeps) {
  UseSettings("COM1~", "9600~", "X~mod", false);
  hc->Keys("Enter");
  EXPECT_TRUE(ReceiveCommand());
  EXPECT_EQ(hc->Bells(), 1);
  EXPECT_FALSE(PortIsOpen(1));
  EXPECT_EQ(line.ReadQuiet(100), "");
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(CommandScriptTest, PortThatDoesNotOpenShowsCode9AndNothingElse) {
  struct Case {
    const char* Port;
  };
  SetComDevice(2, dir.Path() + "/no-such-tty");
  for (Case c : {Case{"COM2~"}, Case{"COM9~"}}) {
    hc = &console::headless::Install(25);
    OpenWorkArea();
    ResetTransferState();
    UseSettings(c.Port, "9600~", "Y~mod", false);
    hc->Keys("Space");
    EXPECT_FALSE(ReceiveCommand()) << c.Port;
    EXPECT_EQ(hc->Bells(), 0);
    EXPECT_TRUE(console::KeyPressed());  // the panel leaves its key
  }
}

TEST_F(CommandScriptTest, XmodemOnCom2At2400AsksWithNak) {
  PtyPeer com2;
  SetComDevice(2, com2.SlavePath());
  UseSettings("COM2~", "2400~", "X~mod", false);
  speed_t speed = 0;
  std::string start;
  PeerThread p([&] {
    start = com2.Read(1, 5000);
    termios t{};
    tcgetattr(com2.Master(), &t);
    speed = cfgetospeed(&t);
    com2.SendByte(0x04);
    com2.Read(1, 2000);
  });
  hc->Keys("X.BIN Enter Space Space");
  KeyWatchdog dog(5000);
  EXPECT_TRUE(ReceiveCommand());
  p.Join();
  EXPECT_EQ(start, "\x15");
  EXPECT_EQ(speed, static_cast<speed_t>(B2400));
  EXPECT_EQ(TransferState.TransferPort, 2);
  EXPECT_EQ(TransferState.TransferBaud, 2400);
  EXPECT_TRUE(dir.Exists("X.BIN"));
}

TEST_F(CommandScriptTest, LastFileFailingMeansNoBatchEnd) {
  dir.Write("GOOD.BIN", "good");
  MarkedFiles[0] = {"T:", "GOOD.BIN"};
  MarkedFiles[1] = {"T:", "MISSING.BIN"};
  MarkedCount = 2;
  UseSettings("COM1~", "9600~", "Y~mod", false);
  int headers = 0;
  PeerThread p([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    line.SendByte('C');
    for (;;) {
      peer::Packet k = peer::ReadPacket(line, 'C', 1000);
      if (k.Head == peer::EOT) {
        line.SendByte(peer::ACK);
        continue;
      }
      if (!k.Complete) return;
      if (k.Block == 0) {
        ++headers;
        line.SendByte(peer::ACK);
        line.SendByte('C');
      } else {
        line.SendByte(peer::ACK);
      }
    }
  });
  hc->Keys("Space");
  KeyWatchdog dog(5000);
  EXPECT_TRUE(SendMarkedFiles());
  p.Join();
  ExpectMessagesKeptUntilAKey(*hc, "Impossible d'ouvrir MISSING.BIN");
  EXPECT_EQ(headers, 1);  // GOOD.BIN's header, and no batch end after MISSING.BIN
  EXPECT_FALSE(TransferState.LastTransferOk);
  EXPECT_EQ(dos::CurrentFolder(), "T:\\");
}

// An XMODEM send that fails keeps its reason on the screen until a key:
// the receiver refused every copy, the file was gone, or it became a FIFO
// (which an open would wait on for good).
TEST_F(CommandScriptTest, FailedXmodemSendKeepsItsReasonUntilAKey) {
  dir.Write("REFUSED.BIN", "data");
  ASSERT_EQ(mkfifo((dir.Path() + "/PIPE.BIN").c_str(), 0600), 0);
  const struct {
    const char* Name;
    int Naks;  // replies of the receiver, after its start character
    const char* Reason;
  } cases[] = {{"REFUSED.BIN", 3, " Paquet TIMEOUT ."},
               {"MISSING.BIN", 0, "Impossible d'ouvrir MISSING.BIN"},
               {"PIPE.BIN", 0, "Impossible d'ouvrir PIPE.BIN"}};
  for (const auto& c : cases) {
    hc = &console::headless::Install(25);
    OpenWorkArea();
    MarkedFiles[0] = {"T:", c.Name};
    MarkedCount = 1;
    UseSettings("COM1~", "9600~", "X~mod", false);
    PeerThread p([&] {
      if (c.Naks == 0) return;
      // The start character again, as a receiver asks, until a packet
      // comes; then every copy refused.
      do line.SendByte(peer::NAK);
      while (!peer::ReadPacket(line, peer::NAK, 300).Complete);
      for (int n = 1; n < c.Naks; ++n) {
        line.SendByte(peer::NAK);
        peer::ReadPacket(line, peer::NAK, 2000);
      }
      line.SendByte(peer::NAK);
    });
    hc->Keys("Space");
    KeyWatchdog dog(5000);
    EXPECT_TRUE(SendMarkedFiles()) << c.Name;
    p.Join();
    EXPECT_FALSE(dog.Fired()) << c.Name;
    ExpectMessagesKeptUntilAKey(*hc, c.Reason);
    line.ReadQuiet(50);
  }
}

// A receiver that asks for the next file with its start character right
// behind the ACK of the last EOT (in the same write) and never again: each
// file and the batch end follow at once.
TEST_F(CommandScriptTest, StartCharacterBehindTheEotAckStartsTheNextFile) {
  dir.Write("ONE.BIN", std::string(200, '1'));
  dir.Write("TWO.BIN", std::string(300, '2'));
  MarkedFiles[0] = {"T:", "ONE.BIN"};
  MarkedFiles[1] = {"T:", "TWO.BIN"};
  MarkedCount = 2;
  UseSettings("COM1~", "9600~", "Y~mod", false);
  std::vector<std::string> headers;
  PeerThread p([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    line.SendByte('C');
    for (;;) {
      peer::Packet k = peer::ReadPacket(line, 'C', 3000);
      if (k.Head == peer::EOT) {
        line.Send(std::string{static_cast<char>(peer::ACK), 'C'});
        continue;
      }
      if (!k.Complete) return;
      if (k.Block == 0) headers.push_back(k.Data.substr(0, k.Data.find('\0')));
      line.SendByte(peer::ACK);
      if (k.Block == 0 && k.Data[0] == 0) return;
      if (k.Block == 0) line.SendByte('C');
    }
  });
  hc->Keys("Space");
  KeyWatchdog dog(8000);
  EXPECT_TRUE(SendMarkedFiles());
  p.Join();
  EXPECT_FALSE(dog.Fired());
  EXPECT_EQ(headers, (std::vector<std::string>{"ONE.BIN", "TWO.BIN", ""}));
  EXPECT_TRUE(TransferState.LastTransferOk);
}

}  // namespace
