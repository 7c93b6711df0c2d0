// The Kermit codec on hand-worked cases: packets and their block checks
// (some as C-Kermit put them on the line), data prefixing, the Send-Init
// fields and what two sides agree on.
#include <gtest/gtest.h>

#include "base/cp437.h"

#include "transfer/kermit/attr.h"
#include "transfer/kermit/encode.h"
#include "transfer/kermit/init.h"
#include "transfer/kermit/packet.h"
#include "transfer/kermit/session.h"
#include "transfer/kermit/show.h"

namespace {

using namespace kermit;

struct FrameCase {
  Packet P;
  int Check;
  std::string Wire;
};

const FrameCase kFrames[] = {
    // ACK 0, no data: 23h + 20h + 59h = 156; 156 + (128 >> 6) = 158; 158 & 63 = 30 -> '>'.
    {{'Y', 0, ""}, 1, "\x01# Y>\r"},
    // C-Kermit's NAK 0 while it waits for a Send-Init.
    {{'N', 0, ""}, 1, "\x01# N3\r"},
    // C-Kermit's NAK 1 with block check 3, after it agreed on check 3.
    {{'N', 1, ""}, 3, "\x01%!N*L7\r"},
    // C-Kermit's ACK to a Send-Init, its own parameters in the data.
    {{'Y', 0, "~\" @-#Y3~^>J)0___B\"U1A"}, 1, "\x01\x39 Y~\" @-#Y3~^>J)0___B\"U1A5\r"},
    // Block check 2: LEN 5 ('%'); 25h + 21h + 44h + 41h = 203 -> 203 >> 6 = 3 ('#'), 203 & 63 = 11 ('+').
    {{'D', 1, "A"}, 2, "\x01%!DA#+\r"},
};

TEST(KermitPacket, FramesAsOnTheLine) {
  for (const auto& c : kFrames) {
    EXPECT_EQ(BuildFrame(c.P, c.Check), c.Wire) << c.P.Type << c.P.Seq;
    FrameParser parser;
    Frame f;
    int frames = 0;
    for (char b : c.Wire)
      if (parser.Feed(static_cast<uint8_t>(b), f) == FrameParser::Result::Frame) ++frames;
    ASSERT_EQ(frames, 1) << c.Wire;
    Packet p;
    ASSERT_TRUE(CheckFrame(f, c.Check, p)) << c.Wire;
    EXPECT_EQ(p.Type, c.P.Type);
    EXPECT_EQ(p.Seq, c.P.Seq);
    EXPECT_EQ(p.Data, c.P.Data);
  }
}

TEST(KermitPacket, CrcCheckValue) { EXPECT_EQ(KermitCrc("123456789"), 0x2189); }

TEST(KermitPacket, DamageIsRefused) {
  std::string good = BuildFrame(Packet{'D', 5, "HELLO"}, 3);
  Frame f;
  Packet p;
  // Any single byte changed after the MARK fails the check or the frame.
  for (size_t i = 1; i + 1 < good.size(); ++i) {
    std::string bad = good;
    bad[i] = static_cast<char>(bad[i] ^ 0x04);
    FrameParser parser;
    bool accepted = false;
    for (char b : bad)
      if (parser.Feed(static_cast<uint8_t>(b), f) == FrameParser::Result::Frame && CheckFrame(f, 3, p)) accepted = true;
    EXPECT_FALSE(accepted) << "byte " << i;
  }
  // A packet cut short is given up at the next MARK, which starts afresh.
  FrameParser parser;
  int frames = 0;
  for (char b : good.substr(0, 6) + good)
    if (parser.Feed(static_cast<uint8_t>(b), f) == FrameParser::Result::Frame && CheckFrame(f, 3, p)) ++frames;
  EXPECT_EQ(frames, 1);
  // LEN below 3 or above 95 is no short packet.
  for (char len : {'"', ' ', '\x80'}) {
    FrameParser q;
    q.Feed(kMark, f);
    EXPECT_EQ(q.Feed(static_cast<uint8_t>(len), f), FrameParser::Result::Damaged);
  }
}

TEST(KermitPacket, ParityBitsDetectedAndDropped) {
  std::string wire = BuildFrame(Packet{'S', 0, "~* @-#Y3"}, 1);
  FrameParser parser;
  Frame f;
  Packet p;
  bool got = false;
  // Even parity: SOH arrives as 81h, and so on.
  for (char b : wire) {
    auto c = static_cast<uint8_t>(b);
    if (__builtin_popcount(c) % 2) c |= 0x80;
    if (parser.Feed(c, f) == FrameParser::Result::Frame) got = CheckFrame(f, 1, p);
  }
  EXPECT_TRUE(got);
  EXPECT_TRUE(parser.StripParity);
  EXPECT_EQ(p.Data, "~* @-#Y3");
}

struct CodingCase {
  std::string Bytes;
  Encoding E;
  std::string Wire;
};

const Encoding kPlain{'#', 0, 0}, kEight{'#', '&', 0}, kRepeat{'#', 0, '~'};
const CodingCase kCodings[] = {
    {std::string("\x00\x1F\x7F", 3), kPlain, "#@#_#?"},
    {"\x81\xFF\x8D", kPlain, "#\xC1#\xBF#\xCD"},
    {"#\xA3&~", kPlain, "###\xA3&~"},
    {"\x81\xC1&#", kEight, "&#A&A#&##"},
    {"\xA3", kEight, "&##"},
    {"aaaa~b", kRepeat, "~$a#~b"},
    {"aab", kRepeat, "aab"},
    {std::string(100, '\0'), kRepeat, "~~#@~&#@"},
};

// A packet whose SEQ character lies outside ' ' to '_' (the S/SX sends its
// "Insufficient Memory" so): an error packet is read all the same, any
// other type is not a packet.
TEST(KermitPacket, AnErrorPacketIsReadWhateverItsNumber) {
  for (char seq : {'`', '~', '\x7F', '\x1F'}) {
    for (char type : {'E', 'D', 'Y'}) {
      std::string covered = std::string(1, ToChar(2 + 19 + 3)) + seq + type + "Insufficient Memory";
      Frame f;
      f.Len = static_cast<uint8_t>(covered[0]);
      f.Body = covered.substr(1) + BlockCheck(covered, 3);
      Packet p;
      EXPECT_EQ(CheckFrame(f, 3, p), type == 'E') << type << " numbered " << int(seq);
      if (type == 'E') {
        EXPECT_EQ(p.Seq, -1);
        EXPECT_EQ(p.Data, "Insufficient Memory");
      }
    }
  }
}

TEST(KermitEncode, DataAsOnTheLine) {
  for (const auto& c : kCodings) {
    std::string wire;
    auto taken = EncodeData(reinterpret_cast<const uint8_t*>(c.Bytes.data()), c.Bytes.size(), c.E, 94, wire);
    EXPECT_EQ(taken, c.Bytes.size());
    EXPECT_EQ(wire, c.Wire);
    std::string back;
    EXPECT_TRUE(DecodeData(c.Wire, c.E, back));
    EXPECT_EQ(back, c.Bytes);
  }
}

TEST(KermitEncode, UnitsAreNeverCut) {
  // "a" + "#@" + "#@": with room 4 the second prefixed byte does not fit.
  std::string in("a\0\0", 3), wire;
  EXPECT_EQ(EncodeData(reinterpret_cast<const uint8_t*>(in.data()), in.size(), kPlain, 4, wire), 2u);
  EXPECT_EQ(wire, "a#@");
}

TEST(KermitEncode, MalformedDataRefused) {
  std::string out;
  for (const char* bad : {"ab#", "&", "~", "~!", "~ a"})
    EXPECT_FALSE(DecodeData(bad, Encoding{'#', '&', '~'}, out)) << bad;
}

TEST(KermitInit, TheCalculatorsSendInit) {
  InitFields calc = ParseInit("~* @-#Y3");
  EXPECT_EQ(calc.MaxLen, 94);
  EXPECT_EQ(calc.TimeoutS, 10);
  EXPECT_EQ(calc.PadCount, 0);
  EXPECT_EQ(calc.Eol, '\r');
  EXPECT_EQ(calc.Qctl, '#');
  EXPECT_EQ(calc.Qbin, 'Y');
  EXPECT_EQ(calc.Check, 3);
  EXPECT_EQ(calc.Rept, ' ');
  EXPECT_FALSE(calc.Attributes);
  Agreed a = Negotiate(OurFields(3, true, 10), calc);
  EXPECT_EQ(a.Check, 3);
  EXPECT_EQ(a.SendMaxLen, 94);
  EXPECT_EQ(a.PeerTimeoutS, 10);
  EXPECT_EQ(a.ToPeer.Qbin, 0);
  EXPECT_EQ(a.ToPeer.Rept, 0);
  EXPECT_FALSE(a.Attributes);
}

TEST(KermitInit, WhatTwoSidesAgreeOn) {
  struct Case {
    const char* Ours;
    const char* Peers;
    int Check;
    char Qbin, Rept;
    bool Attributes;
  };
  const Case cases[] = {
      {"~* @-#Y3~(", "~\" @-#Y3~^>J)0___B\"U1A", 3, 0, '~', true},  // C-Kermit, defaults
      {"~* @-#Y3~(", "~' @-#&1~*", 1, '&', '~', true},              // a parity line: '&' asked for
      {"~* @-#&2 (", "~' @-#Y2~ ", 2, '&', 0, false},               // we ask, it agrees; no repeats from us
      {"~* @-#N3~(", "~' @-#&3~(", 3, 0, '~', true},                // 8th-bit prefixing refused
      {"~* @-#Y3~(", "", 1, 0, 0, false},                           // a peer that says nothing
  };
  for (const auto& c : cases) {
    Agreed a = Negotiate(ParseInit(c.Ours), ParseInit(c.Peers));
    EXPECT_EQ(a.Check, c.Check) << c.Peers;
    EXPECT_EQ(a.ToPeer.Qbin, c.Qbin) << c.Peers;
    EXPECT_EQ(a.FromPeer.Rept, c.Rept) << c.Peers;
    EXPECT_EQ(a.Attributes, c.Attributes) << c.Peers;
  }
  EXPECT_EQ(InitData(OurFields(3, true, 10)), "~* @-#Y3~(");
}

TEST(KermitAttr, SizeAndDate) {
  // 2026-12-25 10:08:02 packed by DOS: date (46 << 9 | 12 << 5 | 25), time (10 << 11 | 8 << 5 | 1).
  uint32_t packed = (46u << 9 | 12u << 5 | 25u) << 16 | (10u << 11 | 8u << 5 | 1u);
  EXPECT_EQ(KermitDate(packed), "20261225 10:08:02");
  Attributes a{70000, "20261225 10:08:02"};
  EXPECT_EQ(AttributeData(a), "\"\"B81%70000#120261225 10:08:02");
  // C-Kermit's A packet for a file of 94 bytes.
  Attributes c = ParseAttributes(".\"U1\"\"B8#120261225 10:01:46!!11\"94,#644-!3@ ");
  EXPECT_EQ(c.Size, 94);
  EXPECT_EQ(c.Date, "20261225 10:01:46");
  EXPECT_FALSE(c.Text);
  EXPECT_TRUE(ParseAttributes("\"#AMJ1\"12").Text);
  EXPECT_EQ(ParseAttributes("1%12x45").Size, -1);
  EXPECT_EQ(ParseAttributes("1~5").Size, -1);
}

}  // namespace

namespace {

// What a peer's error text shows: the calculator ends its texts in CR LF;
// nothing of a control byte reaches the screen.
TEST(KermitShow, PeerTextsAsShown) {
  struct Case {
    const char* Peer;
    const char* Shown;
  };
  const Case cases[] = {
      {"Undefined Name\r\n", "Undefined Name"},
      {"Insufficient Memory", "Insufficient Memory"},
      {"two\r\nlines \r\n\r\n", "two lines"},
      {"bell\x07 and\x1b[2J escape\x7f", "bell and[2J escape"},
      {"\r\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(kermit::PeerTextShown(c.Peer), c.Shown) << c.Peer;
  EXPECT_EQ(kermit::PeerTextShown(std::string(100, 'x')).size(), 60u);
}

// The counter's line and the closing statistics, for the bytes moved, the
// size (-1 when the sender did not announce it) and the time since the
// file began. A 1.3 s transfer says 1.3 s, and the rate is its own.
TEST(KermitShow, CounterAndStatistics) {
  struct Case {
    int Packets;
    int64_t Done, Size, Ms;
    const char* Line;  // UTF-8
  };
  const Case cases[] = {
      {3, 1880, 3103, 0, "Paquet n°3  1880/3103 octets 60 %"},
      {3, 1880, 3103, 499, "Paquet n°3  1880/3103 octets 60 %"},
      {12, 1880, 3103, 2000, "Paquet n°12  1880/3103 octets 60 %  940 o/s"},
      {40, 3103, 3103, 1300, "Paquet n°40  3103/3103 octets 100 %  2386 o/s"},
      {5, 400, -1, 1000, "Paquet n°5  400 octets  400 o/s"},
      {1, 0, 0, 0, "Paquet n°1  0/0 octets 100 %"},
      {9, 5000, 3000, 0, "Paquet n°9  5000/3000 octets 100 %"},  // more than announced
  };
  for (const Case& c : cases)
    EXPECT_EQ(kermit::CounterText(c.Packets, c.Done, c.Size, c.Ms), base::Cp(c.Line)) << c.Line;
  EXPECT_EQ(kermit::TotalText(1300), " Total : 1.3 s");
  EXPECT_EQ(kermit::TotalText(61000), " Total : 61.0 s");
  EXPECT_EQ(kermit::RateText(3103, 1300), " Taux : 2386.92 Octets/s");
}

}  // namespace
