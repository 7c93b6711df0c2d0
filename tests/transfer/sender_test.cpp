// The file sender against a scripted receiver on a line held in memory:
// the receiver answers each write as it comes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "console/headless/headless.h"
#include "dos/dos.h"
#include "support/memory_line.h"
#include "support/tempdir.h"
#include "transfer/names.h"
#include "transfer/work_area.h"
#include "transfer/xmodem/packet.h"
#include "transfer/xmodem/sender.h"
#include "transfer_fixture.h"

namespace {

using namespace peer;
using namespace xmodem;

constexpr uint16_t kEscape = 0x011B;

// Plays the receiving end of a serial line on a PeerThread while the test's own thread runs
// SendFile, then checks the packets that went out, the screen and the result. RunReceiver gathers
// a whole transfer into a Received, which Send hands over after joining the thread. Tests that
// need a refusal, a shrinking file or an Escape at a given packet script the line themselves.
// ReadPacket decodes with its own CRC and checksum, so a mistake in the program's code is not
// mirrored here. The scripts pause 50 ms before their first byte so that the sender is already
// listening.
struct Received {
  std::vector<Packet> Packets;  // header included
  bool EotAcked = false;
  int Eots = 0;
};

// A receiver that asks with start, acknowledges everything (in mode G only
// the EOT) and keeps what came.
void RunReceiver(MemoryLine& line, uint8_t start, bool ymodem, Received& r) {
  const uint8_t mode = start == 'G' ? 'C' : start;
  // Like a real receiver, ask only once the sender is listening.
  line.SendByte(start, 50);
  auto inHeader = std::make_shared<bool>(ymodem);
  auto done = std::make_shared<bool>(false);
  line.OnWrite = [&r, start, mode, inHeader, done](MemoryLine& l, std::string_view w) {
    if (*done) return;
    if (w.size() == 1 && w[0] == static_cast<char>(EOT)) {
      ++r.Eots;
      l.SendByte(ACK);
      r.EotAcked = true;
      *done = true;
      return;
    }
    std::string wire(w);
    size_t pos = 0;
    Packet k = ParsePacket(wire, pos, mode);
    if (!k.Complete) {
      *done = true;
      return;
    }
    r.Packets.push_back(k);
    if (start != 'G') l.SendByte(ACK);
    if (*inHeader) {
      if (k.Data[0] == 0) {
        *done = true;
        return;
      }
      l.SendByte(start);
      *inHeader = false;
    }
  };
}

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  // The i / 256 term moves the pattern on by one every 256 bytes: byte 0 is 0 and byte 256 is 1.
  // Without it, 128-byte blocks two apart would be identical and a swap would go unseen.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + i / 256) & 0xFF);
  return s;
}

struct SenderTest : ::testing::Test {
  console::headless::HeadlessConsole* hc = &console::headless::Install(25);
  TempDir dir;
  MemoryLine line;
  Session session{line, transfer::ScreenReport()};
  void SetUp() override {
    setenv("VORLANE_DRIVE_T", dir.Path().c_str(), 1);
    dos::InitDrives();
    ASSERT_EQ(dos::ChangeFolder("T:\\"), 0);
  }
  bool Shows(const std::string& utf8) const { return hc->Dump().find(utf8) != std::string::npos; }
  // A new screen and line for the next case of a table.
  void Fresh() {
    hc = &console::headless::Install(25);
    line = MemoryLine{};
  }
  // An empty name: the end of a YMODEM batch.
  bool Send(const std::string& name, bool use1k, bool ymodem, uint8_t start, Received& got) {
    RunReceiver(line, start, ymodem, got);
    bool ok = name.empty() ? SendBatchEnd(session) : SendFile(session, name, use1k, ymodem);
    EXPECT_FALSE(line.Exhausted);
    return ok;
  }
};

TEST_F(SenderTest, PacketCountsSizesPaddingAndNumbering) {
  struct Case {
    int32_t Size;
    bool Use1k, Ymodem;
    int Stx, Soh;  // data packets
    const char* CountLine;
    uint8_t Start;
  };
  const Case cases[] = {
      {3000, true, true, 2, 8, "Paquets : (2x1Ko) + (8x128o)", 'C'},
      {3000, false, true, 0, 24, "Paquets : (0x1Ko) + (24x128o)", 'C'},
      {2048, true, false, 2, 1, "Paquets : (2x1Ko) + (1x128o)", 'C'},
      {0, true, true, 0, 0, "Paquets : (0x1Ko) + (0x128o)", 'C'},  // the header says it all
      {0, true, false, 0, 1, "Paquets : (0x1Ko) + (1x128o)", NAK},
      {70000, true, true, 68, 3, "Paquets : (68x1Ko) + (3x128o)", 'C'},
      {40000, false, false, 0, 313, "Paquets : (0x1Ko) + (313x128o)", NAK},  // numbers wrap at 256
      {70000, true, true, 68, 3, "Paquets : (68x1Ko) + (3x128o)", 'G'},      // streaming loses nothing
  };
  for (const Case& c : cases) {
    Fresh();
    std::string content = Pattern(static_cast<size_t>(c.Size));
    dir.Write("DATA.BIN", content);
    Received got;
    ASSERT_TRUE(Send("DATA.BIN", c.Use1k, c.Ymodem, c.Start, got)) << c.Size << "\n" << hc->Dump();
    EXPECT_TRUE(Shows(c.CountLine)) << c.CountLine;
    EXPECT_TRUE(Shows(" -> Transfert complet !"));
    EXPECT_EQ(got.Eots, 1);
    size_t first = c.Ymodem ? 1 : 0;
    ASSERT_EQ(got.Packets.size(), first + c.Stx + c.Soh) << c.Size;
    std::string data;
    for (size_t i = first; i < got.Packets.size(); ++i) {
      const Packet& k = got.Packets[i];
      int n = static_cast<int>(i - first) + 1;
      EXPECT_EQ(k.Head, n <= c.Stx ? STX : SOH) << n;
      EXPECT_EQ(k.Block, n & 0xFF);
      EXPECT_EQ(k.Complement, 255 - (n & 0xFF));
      EXPECT_TRUE(k.CheckOk);
      data += k.Data;
    }
    EXPECT_EQ(data.substr(0, content.size()), content);
    EXPECT_EQ(data.substr(content.size()), std::string(data.size() - content.size(), 0x1A));
  }
}

TEST_F(SenderTest, HeaderPacketHoldsNameZeroAndDecimalSize) {
  dir.Write("PROG.HP", Pattern(1234));
  Received got;
  ASSERT_TRUE(Send("PROG.HP", false, true, 'C', got));
  ASSERT_FALSE(got.Packets.empty());
  const Packet& h = got.Packets[0];
  EXPECT_EQ(h.Head, SOH);
  EXPECT_EQ(h.Block, 0);
  EXPECT_EQ(h.Data, Header("PROG.HP", "1234"));
  // Seven letters, the zero and four digits fill 12 bytes; the other 116 must be zero, so nothing
  // follows the size.
  EXPECT_EQ(h.Data.substr(12), std::string(116, '\0'));
}

TEST_F(SenderTest, BatchEndIsOneEmptyHeaderWithoutCountsOrStatistics) {
  Received got;
  ASSERT_TRUE(Send("", true, true, 'C', got));
  ASSERT_EQ(got.Packets.size(), 1u);
  EXPECT_EQ(got.Packets[0].Head, SOH);
  EXPECT_EQ(got.Packets[0].Block, 0);
  EXPECT_EQ(got.Packets[0].Data[0], '\0');
  EXPECT_FALSE(got.EotAcked);
  EXPECT_FALSE(Shows("Paquets"));
  EXPECT_TRUE(Shows("Paquet n°0-> Batch transfert complet !"));
}

TEST_F(SenderTest, ReadOnlyFileIsSentAndNameWithoutExtensionAsDosReadsIt) {
  std::string host = dir.Write("README", "read me");
  // An open that asked for write access would be turned down by this mode, unless the tests run as
  // root.
  chmod(host.c_str(), 0444);
  Received got;
  // The dot and the blanks behind it drop away, both for finding the file and for the name in the
  // header.
  ASSERT_TRUE(Send("README.   ", false, true, 'C', got)) << hc->Dump();
  ASSERT_GE(got.Packets.size(), 2u);
  EXPECT_EQ(got.Packets[0].Data, Header("README", "7"));
  EXPECT_EQ(got.Packets[1].Data.substr(0, 7), "read me");
  EXPECT_TRUE(Shows("Paquet n°1 -> Transfert complet !"));
}

TEST_F(SenderTest, NameCutAtTheFirstZeroAndFolderLeftOutOfTheHeader) {
  // The explicit length of 12 keeps the five zeros in the string; built from the literal alone it
  // would stop at the first one.
  EXPECT_EQ(HeaderName(std::string("PROG.HP\0\0\0\0\0", 12)), "PROG.HP");
  EXPECT_EQ(HeaderName("C:\\HP48\\JEUX\\GAME.LIB"), "GAME.LIB");
  EXPECT_EQ(HeaderName("ABCDEFGH.   "), "ABCDEFGH");
}

TEST_F(SenderTest, MissingFileIsNotSent) {
  EXPECT_FALSE(SendFile(session, "NOPE.BIN", false, true));
  EXPECT_TRUE(Shows("Impossible d'ouvrir NOPE.BIN"));
  EXPECT_FALSE(Shows("Attente du receveur"));
  EXPECT_EQ(line.Written, "");
}

TEST_F(SenderTest, RefusedPacketStopsTheFileWithStatistics) {
  dir.Write("DATA.BIN", Pattern(300));
  line.SendByte('C', 50);
  line.OnWrite = [](MemoryLine& l, std::string_view) { l.SendByte(CAN); };
  EXPECT_FALSE(SendFile(session, "DATA.BIN", false, false));
  EXPECT_TRUE(Shows("Paquet n°1STOP du receveur"));
}

// The file shrinks after its size went out in the header: the packet that
// finds no data stops the file, never a success with padding in its place.
TEST_F(SenderTest, FileCutShortWhileSendingEndsWithUnexpectedEnd) {
  std::string host = dir.Write("DATA.BIN", Pattern(40000));
  std::vector<Packet> packets;
  line.SendByte('C', 50);
  line.OnWrite = [&](MemoryLine& l, std::string_view w) {
    std::string wire(w);
    size_t pos = 0;
    packets.push_back(ParsePacket(wire, pos, 'C'));
    ASSERT_EQ(truncate(host.c_str(), 0), 0);
    l.SendByte(ACK);
    l.SendByte('C');
  };
  EXPECT_FALSE(SendFile(session, "DATA.BIN", true, true));
  EXPECT_TRUE(Shows("Paquet n°1EOF inattendu !")) << hc->Dump();
  EXPECT_FALSE(Shows("Transfert complet"));
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].Data, Header("DATA.BIN", "40000"));
}

// Escape wherever the sender waits: for the receiver's start character,
// for the ACK of the header, for the ACK of a data packet. The receiver is
// told with the cancel sequence, and the file is not reported sent.
TEST_F(SenderTest, EscapeStopsTheSendAndCancelsTheReceiver) {
  dir.Write("DATA.BIN", Pattern(1000));
  for (int answered : {0, 1, 2}) {  // packets read before the user presses Escape
    Fresh();
    if (answered == 0) line.PressKey(kEscape, 50);
    if (answered > 0) line.SendByte('C', 50);
    int read = 0;
    line.OnWrite = [&](MemoryLine& l, std::string_view w) {
      if (w.size() < 128 || ++read > answered) return;  // the cancel sequence
      if (read == answered) {
        l.PressKey(kEscape, 100);
        return;
      }
      l.SendByte(ACK);
      l.SendByte('C');
    };
    EXPECT_FALSE(SendFile(session, "DATA.BIN", false, true)) << answered;
    ASSERT_GE(line.Written.size(), 5u);
    EXPECT_EQ(line.Written.substr(line.Written.size() - 5), std::string(5, CAN)) << answered;
    EXPECT_EQ(read, answered);
    EXPECT_TRUE(Shows("*** ARRET ***")) << hc->Dump();
    EXPECT_FALSE(Shows("Pas synchronisé")) << answered;
    EXPECT_FALSE(Shows("Transfert complet")) << answered;
  }
}

// A receiver that gives up after three packets of a 35000-byte file, one
// second after the start: the rate counts the 384 bytes it took.
TEST_F(SenderTest, RateAfterAFailureCountsWhatWasAcknowledged) {
  dir.Write("BIG.BIN", Pattern(35000));
  line.DayStartMs = 12 * 3600 * 1000;
  line.SendByte(NAK, 50);
  int packets = 0;
  line.OnWrite = [&](MemoryLine& l, std::string_view) {
    if (++packets <= 3) return l.SendByte(ACK);
    l.Now += 1000;
    l.SendByte(CAN);
  };
  EXPECT_FALSE(SendFile(session, "BIG.BIN", false, false));
  EXPECT_TRUE(Shows("STOP du receveur"));
  EXPECT_TRUE(Shows(" Total : 1 s"));
  EXPECT_TRUE(Shows(" Taux : 384.00 Octets/s")) << hc->Dump();
}

TEST(PacketCountsTable, EdgesOfTheDivision) {
  struct Case {
    int32_t Size;
    bool Use1k;
    int32_t C1024, C128;
  };
  // 128 bytes fit one packet and 129 need two. With 1K packets, 1024 and 1025 both give one long
  // and one short packet.
  for (Case c : {Case{0, false, 0, 1}, Case{1, false, 0, 1}, Case{128, false, 0, 1}, Case{129, false, 0, 2},
                 Case{1024, true, 1, 1}, Case{1025, true, 1, 1}, Case{3000, true, 2, 8}}) {
    PacketCounts k = CountPackets(c.Size, c.Use1k, false);
    EXPECT_EQ(k.Count1024, c.C1024) << c.Size;
    EXPECT_EQ(k.Count128, c.C128) << c.Size;
  }
  // In YMODEM the header has already announced a size of zero, so an empty file needs no data
  // packet, while XMODEM sends one.
  PacketCounts empty = CountPackets(0, true, true);
  EXPECT_EQ(empty.Count1024 + empty.Count128, 0);
  EXPECT_EQ(CountPackets(1, false, true).Count128, 1);
}

}  // namespace
