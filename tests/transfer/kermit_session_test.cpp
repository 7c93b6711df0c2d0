// Kermit conversations against a peer on a line held in memory: time-outs
// and retries run on the line's clock, so a peer that never answers costs
// no real time. The peer's packets are made and read with the frame code,
// which kermit_codec_test checks against packets as they are on the line.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/headless/headless.h"
#include "dos/dos.h"
#include "support/memory_line.h"
#include "support/tempdir.h"
#include "transfer/kermit/client.h"
#include "transfer/kermit/init.h"
#include "transfer/kermit/packet.h"
#include "transfer/kermit/receive.h"
#include "transfer/kermit/send.h"

namespace {

using namespace kermit;

constexpr uint16_t kEscape = 0x011B;

struct KermitSessionTest : ::testing::Test {
  console::headless::HeadlessConsole* hc = &console::headless::Install(25);
  TempDir dir;
  MemoryLine line;
  Session s{line};
  void SetUp() override {
    setenv("VORLANE_DRIVE_T", dir.Path().c_str(), 1);
    dos::InitDrives();
    ASSERT_EQ(dos::ChangeFolder("T:\\"), 0);
    ResetKermitOptions();
    KermitOptions.Check = 1;
    KermitOptions.Repeat = false;
  }
  void TearDown() override { ResetKermitOptions(); }
  bool Shows(const std::string& utf8) const { return hc->Dump().find(utf8) != std::string::npos; }

  // The packets the program wrote, with block check 1.
  std::vector<Packet> Sent() const { return PacketsIn(line.Written); }
  static std::vector<Packet> PacketsIn(const std::string& written) {
    std::vector<Packet> out;
    FrameParser parser;
    Frame f;
    Packet p;
    for (char c : written)
      if (parser.Feed(static_cast<uint8_t>(c), f) == FrameParser::Result::Frame && CheckFrame(f, 1, p))
        out.push_back(p);
    return out;
  }
  static std::string Types(const std::vector<Packet>& packets) {
    std::string t;
    for (const Packet& p : packets) t += p.Type;
    return t;
  }
};

// The peer's Send-Init: block check 1, no repeat counts, time-out 5 s.
std::string PeerInit() { return InitData(OurFields(1, false, 5)); }

std::string Frame1(char type, int seq, const std::string& data = "") { return BuildFrame(Packet{type, seq, data}, 1); }

// A receiver that answers each of our packets with its ACK, after the
// given silences (one per packet, from the first; none left: at once).
// Its ACK of the Send-Init carries its own parameters.
struct Receiver {
  std::vector<int> SilenceMs;  // -1: that packet gets no answer at all
  std::vector<char> Reply;     // 'N': a NAK instead of the ACK (that packet only)
  size_t Count = 0;

  void Attach(MemoryLine& l) {
    l.OnWrite = [this](MemoryLine& m, std::string_view w) {
      FrameParser parser;
      Frame f;
      Packet p;
      for (char c : w)
        if (parser.Feed(static_cast<uint8_t>(c), f) == FrameParser::Result::Frame && CheckFrame(f, 1, p)) Answer(m, p);
    };
  }
  void Answer(MemoryLine& l, const Packet& p) {
    size_t n = Count++;
    int silence = n < SilenceMs.size() ? SilenceMs[n] : 0;
    if (silence < 0 || p.Type == 'E') return;
    char r = n < Reply.size() && Reply[n] ? Reply[n] : 'Y';
    l.Send(Frame1(r, p.Seq, r == 'Y' && p.Type == 'S' ? PeerInit() : ""), silence);
  }
};

TEST_F(KermitSessionTest, SendInitUnansweredIsSentAgainAfterTheWait) {
  dir.Write("A.BIN", "abc");
  Receiver r;
  r.SilenceMs = {-1, -1};  // the first two copies of S are lost
  r.Attach(line);
  EXPECT_TRUE(SendBatch(s, {"A.BIN"})) << hc->Dump();
  EXPECT_EQ(Types(Sent()), "SSSFADZB");
  // Two waits of the first time-out passed on the line's clock.
  EXPECT_GE(line.Now, 2 * KermitOptions.FirstWaitMs);
  EXPECT_TRUE(Shows(" -> Transfert complet !"));
}

TEST_F(KermitSessionTest, PeerThatNeverAnswersEndsAfterTheRetries) {
  dir.Write("A.BIN", "abc");
  Receiver r;
  r.SilenceMs.assign(20, -1);
  r.Attach(line);
  EXPECT_FALSE(SendBatch(s, {"A.BIN"}));
  std::vector<Packet> sent = Sent();
  ASSERT_EQ(sent.size(), static_cast<size_t>(kMaxTries) + 1);  // the copies of S, then the error packet
  EXPECT_EQ(Types(sent), std::string(kMaxTries, 'S') + "E");
  EXPECT_EQ(s.Why, Failure::Retries);
  // The pause before a new conversation, then each copy's wait, on the line's clock.
  EXPECT_EQ(line.Now, KermitOptions.PauseMs + int64_t{kMaxTries} * KermitOptions.FirstWaitMs);
}

// A NAK of the packet in flight sends it again; a late ACK within the
// wait is taken.
TEST_F(KermitSessionTest, NakAndLateAckDuringTheData) {
  dir.Write("A.BIN", "abc");
  Receiver r;
  r.Reply = {0, 0, 0, 'N'};          // the D is refused once
  r.SilenceMs = {0, 0, 0, 0, 4000};  // its second copy is acknowledged late
  r.Attach(line);
  EXPECT_TRUE(SendBatch(s, {"A.BIN"})) << hc->Dump();
  EXPECT_EQ(Types(Sent()), "SFADDZB");
}

// Escape while a packet is in flight: the peer reads nothing until it has
// answered that packet (the calculator then never sees an error packet
// sent at once), so the error packet goes once it answered, numbered as
// the packet it then expects; when it does not answer, once that packet's
// wait has run out; at once after a second key.
TEST_F(KermitSessionTest, EscapeWhileWaitingTellsThePeerWhenItCanRead) {
  struct Case {
    const char* What;
    int AckAfterMs;        // the F's ACK, after the key; -1: none
    int SecondKeyAfterMs;  // -1: none
    int64_t ErrorAfterMs;  // when the error packet goes, after the key
    int ErrorSeq;
  };
  const Case cases[] = {
      {"the F answered half a second after the key", 500, -1, 500, 2},
      {"the F never answered", -1, -1, 5000, 1},
      {"a second key", -1, 300, 300, 1},
  };
  for (const Case& c : cases) {
    dir.Write("A.BIN", "abc");
    MemoryLine l;
    Session session{l};
    Receiver r;
    r.SilenceMs = {0, -1};  // the F gets no answer of the receiver's own
    r.Attach(l);
    auto answer = l.OnWrite;
    int64_t pressed = -1;
    l.OnWrite = [&](MemoryLine& m, std::string_view w) {
      answer(m, w);
      if (r.Count == 2 && pressed < 0) {  // the F went: a second later, Escape
        m.PressKey(kEscape, 1000);
        pressed = m.Now + 1000;
        if (c.SecondKeyAfterMs >= 0) m.PressKey(kEscape, c.SecondKeyAfterMs);
        if (c.AckAfterMs >= 0) m.Send(Frame1('Y', 1), c.AckAfterMs);
      }
    };
    EXPECT_FALSE(SendBatch(session, {"A.BIN"})) << c.What;
    EXPECT_EQ(session.Why, Failure::Stopped) << c.What;
    const std::vector<Packet> sent = PacketsIn(l.Written);
    ASSERT_EQ(Types(sent), "SFE") << c.What;
    EXPECT_EQ(sent[2].Seq, c.ErrorSeq) << c.What;
    EXPECT_EQ(l.Now, pressed + c.ErrorAfterMs) << c.What;
  }
}

// A server whose directory reply never ends (D packets of line ends, as a
// hostile one sent them): the counter shows its bytes as they come, what is
// kept stays within the bound, and Escape ends it at once.
TEST_F(KermitSessionTest, AnEndlessDirectoryReplyIsBoundedAndEscapeEndsIt) {
  size_t replies = 0;
  int64_t pressed = -1;
  line.OnWrite = [&](MemoryLine& l, std::string_view w) {
    FrameParser parser;
    Frame f;
    Packet p;
    for (char c : w) {
      if (parser.Feed(static_cast<uint8_t>(c), f) != FrameParser::Result::Frame || !CheckFrame(f, 1, p)) continue;
      if (p.Type == 'G') l.Send(Frame1('S', 0, PeerInit()));
      if (p.Type != 'Y') continue;
      std::string newlines;
      for (int i = 0; i < 22; ++i) newlines += "#M#J";
      l.Send(Frame1(p.Seq == 0 ? 'X' : 'D', (p.Seq + 1) & 63, p.Seq == 0 ? "" : newlines), 10);
      if (++replies == 3000) {  // 130 KB of line ends: the user gives up
        l.PressKey(kEscape, 5);
        pressed = l.Now + 15;
      }
    }
  };
  std::string text;
  bool cut = false;
  EXPECT_FALSE(RemoteDirectory(s, text, &cut));
  EXPECT_EQ(s.Why, Failure::Stopped);
  EXPECT_EQ(text.size(), kMaxReplyText);
  EXPECT_TRUE(cut);
  EXPECT_EQ(text.find_first_not_of("\r\n"), std::string::npos);
  EXPECT_EQ(line.Now, pressed);  // at the key, not at the end of a wait
  EXPECT_EQ(Types(Sent()).back(), 'E');
  EXPECT_TRUE(Shows("octets")) << hc->Dump();
}

// A sender whose packets come one per ACK of ours; dup: that packet comes
// twice, as from a sender that missed our ACK.
struct Sender {
  std::vector<std::string> Frames;
  size_t Next = 0;
  int Dup = -1;
  void Attach(MemoryLine& l) {
    l.Send(Frames[Next++], 100);
    l.OnWrite = [this](MemoryLine& m, std::string_view) {
      if (static_cast<int>(Next) - 1 == Dup) {
        Dup = -1;
        m.Send(Frames[Next - 1]);
        return;
      }
      if (Next < Frames.size()) m.Send(Frames[Next++]);
    };
  }
};

TEST_F(KermitSessionTest, BatchReceivedWithARepeatedPacketToItsEnd) {
  Sender p;
  p.Frames = {Frame1('S', 0, PeerInit()), Frame1('F', 1, "A.BIN"), Frame1('D', 2, "hello "),
              Frame1('D', 3, "world"),    Frame1('Z', 4),          Frame1('B', 5)};
  p.Dup = 2;  // the first D
  p.Attach(line);
  Sink files;
  EXPECT_TRUE(ReceiveBatch(s, files, nullptr)) << hc->Dump();
  EXPECT_EQ(dir.Read("A.BIN"), "hello world");
  std::vector<Packet> sent = Sent();
  EXPECT_EQ(Types(sent), "YYYYYYY");  // the repeated D answered with the same ACK
  ASSERT_EQ(sent.size(), 7u);
  EXPECT_EQ(sent[3].Seq, sent[2].Seq);
  EXPECT_TRUE(Shows("-> Batch transfert complet !"));
}

// A sender that stops in the middle: the receiver NAKs each time-out, then
// gives up after the retries, and keeps nothing.
TEST_F(KermitSessionTest, SenderGoneMidFileEndsAfterTheRetries) {
  dir.Write("A.BIN", "good copy");
  Sender p;
  p.Frames = {Frame1('S', 0, PeerInit()), Frame1('F', 1, "A.BIN"), Frame1('D', 2, "partial")};
  p.Attach(line);
  Sink files;
  EXPECT_FALSE(ReceiveBatch(s, files, nullptr));
  EXPECT_EQ(s.Why, Failure::Retries);
  std::string types = Types(Sent());
  EXPECT_EQ(types.substr(0, 3), "YYY");
  EXPECT_EQ(std::count(types.begin(), types.end(), 'N'), kMaxTries - 1);
  EXPECT_EQ(dir.Read("A.BIN"), "good copy");
}

}  // namespace
