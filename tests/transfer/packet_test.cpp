// The packet layer against a scripted peer on a pseudo-terminal.
#include <gtest/gtest.h>

#include "transfer/xmodem/packet.h"
#include "transfer_fixture.h"

namespace {

using namespace peer;

struct PacketTest : TransferFixture {
  std::string data128 = std::string(128, 'x');
  const uint8_t* D(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
};

// NAK asks for any packet again; the start character 'C' asks again for
// the header or the first data packet, which a receiver that lost it (lrzsz
// throws away what arrives right behind its own reply) requests as it did
// the first time.
TEST_F(PacketTest, RepliesThatAskForThePacketAgain) {
  const struct {
    int Block;
    uint8_t Reply;
  } cases[] = {{1, NAK}, {9, NAK}, {0, 'C'}, {1, 'C'}};
  for (const auto& c : cases) {
    int copies = 0;
    bool same = true;
    PeerThread p([&] {
      Packet a = ReadPacket(line, 'C');
      copies += a.Complete;
      line.SendByte(c.Reply);
      Packet b = ReadPacket(line, 'C');
      copies += b.Complete;
      same = a.Data == b.Data && a.Block == b.Block && b.CheckOk;
      line.SendByte(ACK);
    });
    KeyWatchdog dog(5000);
    EXPECT_TRUE(SendPacket(1, c.Block, 128, D(data128), 'C')) << c.Block << " " << int(c.Reply);
    p.Join();
    EXPECT_EQ(copies, 2) << c.Block << " " << int(c.Reply);
    EXPECT_TRUE(same) << c.Block << " " << int(c.Reply);
  }
}

TEST_F(PacketTest, RepliesThatEndASend) {
  struct Case {
    std::string Replies;  // one reply per copy sent
    const char* Message;
    int Copies;
  };
  const Case cases[] = {
      {"\x15\x15\x15", " Paquet TIMEOUT .", 3},
      {"\x18", "STOP du receveur", 1},
      {"?", " Pas synchronisé !", 1},
      {"C", " Pas synchronisé !", 1},  // past the first data packet 'C' is no request
  };
  for (const Case& c : cases) {
    hc = &console::headless::Install(25);
    int copies = 0;
    PeerThread p([&] {
      for (char r : c.Replies) {
        copies += ReadPacket(line, 'C').Complete;
        line.SendByte(static_cast<uint8_t>(r));
      }
    });
    KeyWatchdog dog(5000);
    EXPECT_FALSE(SendPacket(1, 7, 128, D(data128), 'C')) << c.Message;
    p.Join();
    EXPECT_EQ(copies, c.Copies) << c.Message;
    EXPECT_TRUE(Shows(c.Message)) << c.Message;
    EXPECT_FALSE(dog.Fired());
  }
}

TEST_F(PacketTest, KeyPressedWhileWaitingForTheReplyLosesSynchronisation) {
  hc->KeysOnPoll("Space");
  EXPECT_FALSE(SendPacket(1, 1, 128, D(data128), 'C'));
  EXPECT_TRUE(Shows(" Pas synchronisé !"));
  line.ReadQuiet(100);
}

TEST_F(PacketTest, FramesCarryHeaderNumberComplementAndTheModesCheck) {
  struct Case {
    int Block;
    uint16_t Length;
    uint8_t Mode;
    size_t WireSize;
    uint8_t Head, Number;
  };
  const Case cases[] = {{1, 128, NAK, 132, SOH, 1},
                        {2, 128, 'C', 133, SOH, 2},
                        {3, 1024, 'C', 1029, STX, 3},
                        {256, 128, 'C', 133, SOH, 0},
                        {300, 1024, NAK, 1028, STX, 44}};
  std::string data(1024, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 13 + 5);
  for (const Case& c : cases) {
    std::string wire;
    PeerThread p([&] {
      wire = line.Read(c.WireSize, 3000);
      line.SendByte(ACK);
    });
    KeyWatchdog dog(5000);
    EXPECT_TRUE(SendPacket(1, c.Block, c.Length, D(data), c.Mode));
    p.Join();
    ASSERT_EQ(wire.size(), c.WireSize) << c.Block;
    EXPECT_EQ(wire, Frame(c.Number, data.substr(0, c.Length), c.Mode)) << c.Block;
    EXPECT_EQ(static_cast<uint8_t>(wire[2]), 255 - c.Number);
  }
}

TEST_F(PacketTest, StreamingModeReadsNoReply) {
  std::string wire;
  PeerThread p([&] { wire = line.Read(3 * 133, 3000); });
  KeyWatchdog dog(3000);
  for (int b = 0; b < 3; ++b) EXPECT_TRUE(SendPacket(1, b, 128, D(data128), 'G'));
  p.Join();
  EXPECT_EQ(wire.size(), 3u * 133);
  EXPECT_FALSE(dog.Fired());
}

TEST_F(PacketTest, ReceivedPacketsGoodBadAndAccepted) {
  std::string d = Padded("hello", 128);
  struct Case {
    std::string Wire;
    uint8_t Mode;
    bool Ok;
    std::string Replies;
    uint16_t Length;
  };
  const Case cases[] = {
      {Frame(5, d, 'C'), 'C', true, "\x06", 128},
      {Frame(5, d, NAK), NAK, true, "\x06", 128},
      {Frame(5, d, 'C', 0x33), 'C', true, "\x06", 128},           // wrong complement is not checked
      {Frame(5, Padded(d, 1024), NAK), NAK, true, "\x06", 1024},  // STX in checksum mode
      {Frame(5, d, 'C').substr(0, 131) + std::string(2, '\0') + Frame(5, d, 'C'), 'C', true, "\x15\x06", 128},
      {Frame(6, d, 'C') + Frame(5, d, 'C'), 'C', true, "\x15\x06", 128},  // wrong number, then right
      {Frame(4, d, 'C') + Frame(5, d, 'C'), 'C', true, "\x06\x06", 128},  // the previous one again
  };
  for (const Case& c : cases) {
    line.Send(c.Wire);
    uint16_t length = 0;
    uint8_t buffer[1025] = {};
    bool eof = false;
    KeyWatchdog dog(3000);
    EXPECT_EQ(ReceivePacket(1, 5, length, buffer, c.Mode, eof), c.Ok);
    dog.Disarm();
    EXPECT_EQ(line.ReadQuiet(100), c.Replies);
    EXPECT_EQ(length, c.Length);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "hello");
    EXPECT_FALSE(eof);
  }
}

TEST_F(PacketTest, ThirdBadPacketGivesUp) {
  std::string bad = Frame(1, std::string(128, 'a'), 'C');
  bad[10] ^= 1;
  line.Send(bad + bad + bad);
  uint16_t length = 0;
  uint8_t buffer[1025];
  bool eof = false;
  KeyWatchdog dog(3000);
  EXPECT_FALSE(ReceivePacket(1, 1, length, buffer, 'C', eof));
  EXPECT_EQ(line.ReadQuiet(100), "\x15\x15\x15");
  EXPECT_TRUE(Shows("Mauvais paquet !"));
  EXPECT_TRUE(Shows("Paquet Timeout"));
}

TEST_F(PacketTest, FirstByteEotCanOrGarbage) {
  struct Case {
    std::string Wire;
    bool Ok, Eof;
    std::string Reply;
    const char* Message;
  };
  const Case cases[] = {
      {"\x04", true, true, "\x06", nullptr},
      {"\x18", false, false, "", "Arrêt de l'envoyeur"},
      {"Z", false, false, "", "Attente d'un SOH/STX/EOT/CAN"},
  };
  for (const Case& c : cases) {
    hc = &console::headless::Install(25);
    line.Send(c.Wire);
    uint16_t length = 0;
    uint8_t buffer[1025];
    bool eof = false;
    KeyWatchdog dog(3000);
    EXPECT_EQ(ReceivePacket(1, 1, length, buffer, 'C', eof), c.Ok);
    EXPECT_EQ(eof, c.Eof);
    EXPECT_EQ(line.ReadQuiet(100), c.Reply);
    if (c.Message) {
      EXPECT_TRUE(Shows(c.Message)) << c.Message;
    }
  }
}

TEST_F(PacketTest, ElevenEotsUnansweredThenFalse) {
  int eots = 0;
  PeerThread p([&] {
    for (;;) {
      std::string b = line.Read(1, 500);
      if (b.empty()) break;
      eots += b[0] == EOT;
      line.SendByte(NAK);
    }
  });
  KeyWatchdog dog(5000);
  EXPECT_FALSE(SendEot(1));
  p.Join();
  EXPECT_EQ(eots, 11);
}

TEST_F(PacketTest, EotAcknowledgedAtTheFirstOrALaterTry) {
  PeerThread p([&] {
    line.Read(1);
    line.SendByte(NAK);
    line.Read(1);
    line.SendByte(ACK);
  });
  KeyWatchdog dog(3000);
  EXPECT_TRUE(SendEot(1));
}

TEST_F(PacketTest, StartCharacterWaitFlushesOnlyWhenAsked) {
  line.Send("C");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  uint8_t mode = NAK;
  // Kept: the start character that came with the acknowledgement.
  WaitReceiverStart(1, mode, false);
  EXPECT_EQ(mode, 'C');
  line.Send("G");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  PeerThread p([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    line.SendByte(NAK);
  });
  WaitReceiverStart(1, mode);  // the stale G is flushed
  EXPECT_EQ(mode, NAK);
  hc->KeysOnPoll("x");
  WaitReceiverStart(1, mode);  // a key leaves the mode
  EXPECT_EQ(mode, NAK);
}

TEST_F(PacketTest, ReceiverStartWaitsForAKeySendsTheCharacterOnceAndPutsTheFirstByteBack) {
  hc->Keys("F1");  // an extended key: its second half ends the wait
  PeerThread p([&] {
    std::string c = line.Read(1, 3000);
    if (c == "C") line.Send("\x01");
  });
  uint8_t start = 'C';
  KeyWatchdog dog(5000);
  ReceiverStart(1, start);
  p.Join();
  EXPECT_EQ(ReceiveByte(1), SOH);
  EXPECT_TRUE(Shows("Lancer en DERNIER !"));
  EXPECT_TRUE(Shows("Appuyer sur une touche ..."));
  EXPECT_TRUE(Shows(" -> Transfert en Ymodem"));
  EXPECT_EQ(line.ReadQuiet(100), "");
}

TEST_F(PacketTest, RateLineAndMidnight) {
  hc->SetClock(10, 0, 3);
  ShowTransferRate(10 * 3600, 2048);
  EXPECT_TRUE(Shows(" Total : 3 s"));
  EXPECT_TRUE(Shows(" Taux : 682.67 Octets/s"));
  hc = &console::headless::Install(25);
  hc->SetClock(0, 0, 2);
  ShowTransferRate(86398, 400);  // started at 23:59:58
  EXPECT_TRUE(Shows(" Total : 4 s"));
  EXPECT_TRUE(Shows(" Taux : 100.00 Octets/s"));
  hc = &console::headless::Install(25);
  hc->SetClock(10, 0, 0);
  ShowTransferRate(36000, 5);
  EXPECT_FALSE(Shows("Total"));
}

}  // namespace
