// The packet layer against a scripted peer on a line held in memory: the
// peer answers each write at once, time passes only on the line's clock.
#include <gtest/gtest.h>

#include "console/headless/headless.h"
#include "support/memory_line.h"
#include "transfer/work_area.h"
#include "transfer/xmodem/packet.h"
#include "transfer_fixture.h"

namespace {

using namespace peer;
using namespace xmodem;

struct PacketTest : ::testing::Test {
  console::headless::HeadlessConsole* hc = &console::headless::Install(25);
  MemoryLine line;
  Session s{line, transfer::ScreenReport()};
  std::string data128 = std::string(128, 'x');
  const uint8_t* D(const std::string& d) { return reinterpret_cast<const uint8_t*>(d.data()); }
  bool Shows(const std::string& utf8) const { return hc->Dump().find(utf8) != std::string::npos; }
  // A new line and screen for the next case of a table.
  void Fresh() {
    hc = &console::headless::Install(25);
    line = MemoryLine{};
    s.Key = 0;
    s.Stopped = false;
  }
  // The packets the program wrote, as a receiver in mode reads them.
  std::vector<Packet> Sent(uint8_t mode) const {
    std::vector<Packet> out;
    for (size_t pos = 0; pos < line.Written.size();) out.push_back(ParsePacket(line.Written, pos, mode));
    return out;
  }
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
    Fresh();
    int writes = 0;
    line.OnWrite = [&](MemoryLine& l, std::string_view) { l.SendByte(++writes == 1 ? c.Reply : ACK); };
    EXPECT_TRUE(SendPacket(s, c.Block, 128, D(data128), 'C')) << c.Block << " " << int(c.Reply);
    std::vector<Packet> sent = Sent('C');
    ASSERT_EQ(sent.size(), 2u) << c.Block << " " << int(c.Reply);
    EXPECT_TRUE(sent[0].Complete && sent[1].Complete && sent[1].CheckOk);
    EXPECT_EQ(sent[0].Data, sent[1].Data);
    EXPECT_EQ(sent[0].Block, sent[1].Block);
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
    Fresh();
    size_t next = 0;
    line.OnWrite = [&](MemoryLine& l, std::string_view) {
      if (next < c.Replies.size()) l.SendByte(static_cast<uint8_t>(c.Replies[next++]));
    };
    EXPECT_FALSE(SendPacket(s, 7, 128, D(data128), 'C')) << c.Message;
    EXPECT_EQ(Sent('C').size(), static_cast<size_t>(c.Copies)) << c.Message;
    EXPECT_TRUE(Shows(c.Message)) << c.Message;
    EXPECT_FALSE(line.Exhausted) << c.Message;
  }
}

TEST_F(PacketTest, KeyPressedWhileWaitingForTheReplyLosesSynchronisation) {
  line.PressKey(' ', 50);
  EXPECT_FALSE(SendPacket(s, 1, 128, D(data128), 'C'));
  EXPECT_TRUE(Shows(" Pas synchronisé !"));
  EXPECT_FALSE(s.Stopped);
  EXPECT_EQ(line.Written.find('\x18'), std::string::npos);  // the receiver is not cancelled
}

TEST_F(PacketTest, EscapeWhileWaitingForTheReplyCancelsTheReceiver) {
  line.PressKey(0x011B, 50);
  EXPECT_FALSE(SendPacket(s, 1, 128, D(data128), 'C'));
  EXPECT_TRUE(s.Stopped);
  EXPECT_TRUE(Shows("*** ARRET ***"));
  EXPECT_FALSE(Shows("Pas synchronisé"));
  EXPECT_EQ(line.Written.substr(133), std::string(5, '\x18'));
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
    Fresh();
    line.OnWrite = [](MemoryLine& l, std::string_view) { l.SendByte(ACK); };
    EXPECT_TRUE(SendPacket(s, c.Block, c.Length, D(data), c.Mode));
    const std::string& wire = line.Written;
    ASSERT_EQ(wire.size(), c.WireSize) << c.Block;
    EXPECT_EQ(wire, Frame(c.Number, data.substr(0, c.Length), c.Mode)) << c.Block;
    EXPECT_EQ(static_cast<uint8_t>(wire[2]), 255 - c.Number);
  }
}

TEST_F(PacketTest, StreamingModeReadsNoReply) {
  for (int b = 0; b < 3; ++b) EXPECT_TRUE(SendPacket(s, b, 128, D(data128), 'G'));
  EXPECT_EQ(line.Written.size(), 3u * 133);
  EXPECT_FALSE(line.Exhausted);  // nothing was waited for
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
    Fresh();
    line.Send(c.Wire);
    uint16_t length = 0;
    uint8_t buffer[1025] = {};
    bool eof = false;
    EXPECT_EQ(ReceivePacket(s, 5, length, buffer, c.Mode, eof), c.Ok);
    EXPECT_EQ(line.Written, c.Replies);
    EXPECT_EQ(length, c.Length);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "hello");
    EXPECT_FALSE(eof);
    EXPECT_EQ(line.Pending(), "");
  }
}

TEST_F(PacketTest, ThirdBadPacketGivesUp) {
  std::string bad = Frame(1, std::string(128, 'a'), 'C');
  bad[10] ^= 1;
  line.Send(bad + bad + bad);
  uint16_t length = 0;
  uint8_t buffer[1025];
  bool eof = false;
  EXPECT_FALSE(ReceivePacket(s, 1, length, buffer, 'C', eof));
  EXPECT_EQ(line.Written, "\x15\x15\x15");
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
    Fresh();
    line.Send(c.Wire);
    uint16_t length = 0;
    uint8_t buffer[1025];
    bool eof = false;
    EXPECT_EQ(ReceivePacket(s, 1, length, buffer, 'C', eof), c.Ok);
    EXPECT_EQ(eof, c.Eof);
    EXPECT_EQ(line.Written, c.Reply);
    if (c.Message) {
      EXPECT_TRUE(Shows(c.Message)) << c.Message;
    }
  }
}

TEST_F(PacketTest, ElevenEotsUnansweredThenFalse) {
  line.OnWrite = [](MemoryLine& l, std::string_view) { l.SendByte(NAK, 100); };
  EXPECT_FALSE(SendEot(s));
  EXPECT_EQ(line.Written, std::string(11, EOT));
}

TEST_F(PacketTest, EotAcknowledgedAtTheFirstOrALaterTry) {
  for (int naks : {0, 1, 10}) {
    Fresh();
    int writes = 0;
    line.OnWrite = [&](MemoryLine& l, std::string_view) { l.SendByte(++writes <= naks ? NAK : ACK); };
    EXPECT_TRUE(SendEot(s)) << naks;
    EXPECT_EQ(line.Written, std::string(static_cast<size_t>(naks) + 1, EOT)) << naks;
  }
}

TEST_F(PacketTest, StartCharacterWaitFlushesOnlyWhenAsked) {
  line.Send("C");
  uint8_t mode = NAK;
  // Kept: the start character that came with the acknowledgement.
  WaitReceiverStart(s, mode, false);
  EXPECT_EQ(mode, 'C');
  line.Send("G");
  line.SendByte(NAK, 200);
  line.Now += 100;             // the G has arrived, the NAK not yet
  WaitReceiverStart(s, mode);  // the stale G is flushed
  EXPECT_EQ(mode, NAK);
  line.PressKey('x');
  WaitReceiverStart(s, mode);  // a key leaves the mode
  EXPECT_EQ(mode, NAK);
  EXPECT_EQ(line.Flushes, 2);
}

TEST_F(PacketTest, ReceiverStartWaitsForAKeySendsTheCharacterOnceAndPutsTheFirstByteBack) {
  line.PressKey(0x3B00);  // F1, an extended key: its second half ends the wait
  line.OnWrite = [](MemoryLine& l, std::string_view w) {
    if (w == "C") l.Send("\x01");
  };
  EXPECT_TRUE(ReceiverStart(s, 'C'));
  uint8_t b = 0;
  size_t got = 0;
  line.Read(&b, 1, got, 0);
  EXPECT_EQ(b, SOH);
  EXPECT_TRUE(Shows("Lancer en DERNIER !"));
  EXPECT_TRUE(Shows("Appuyer sur une touche ..."));
  EXPECT_TRUE(Shows(" -> Transfert en Ymodem"));
  EXPECT_EQ(line.Written, "C");
}

TEST_F(PacketTest, EscapeAtTheReceiversPromptCancelsBeforeAnyStart) {
  line.PressKey(0x011B);
  EXPECT_FALSE(ReceiverStart(s, 'C'));
  EXPECT_TRUE(s.Stopped);
  EXPECT_EQ(line.Written, std::string(5, CAN));
  EXPECT_TRUE(Shows("*** ARRET ***"));
}

TEST_F(PacketTest, RateLineAndMidnight) {
  transfer::Report& show = transfer::ScreenReport();
  show.Rate(transfer::SecondsSince(10 * 3600, 10 * 3600 + 3), 2048);
  EXPECT_TRUE(Shows(" Total : 3 s"));
  EXPECT_TRUE(Shows(" Taux : 682.67 Octets/s"));
  Fresh();
  show.Rate(transfer::SecondsSince(86398, 2), 400);  // started at 23:59:58
  EXPECT_TRUE(Shows(" Total : 4 s"));
  EXPECT_TRUE(Shows(" Taux : 100.00 Octets/s"));
  Fresh();
  show.Rate(transfer::SecondsSince(36000, 36000), 5);
  EXPECT_FALSE(Shows("Total"));
}

}  // namespace
