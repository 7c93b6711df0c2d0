/*
 * Runs hp48::Examine over objects built from hex digits and over fixture files, and checks the
 * type, size, CRC and fault it reports. Hand-made objects are packed by FromNibbles, and their
 * CRCs are computed apart from the library by ReferenceCrc. Damage is made by altering a good
 * library or by writing a malformed object, and the report must name both the kind of fault and
 * its byte in the file. The text tests cover the %%HP header, files of other kinds and ->ASC
 * strings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "hp48/object.h"

namespace fs = std::filesystem;
using hp48::Damage;
using hp48::Type;

namespace {

// Opened as binary so that no byte is translated. A missing file gives an empty string, not an
// error, so the checks on the content have to catch it.
std::string ReadFixture(const std::string& rel) {
  std::ifstream f(fs::path(VORLANE_SOURCE_DIR) / "tests/fixtures" / rel, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Takes 0-9 and capital A-F only; small letters would give wrong values.
int Hex(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// Packs digits two to a byte, the first in the low half: "11920C0000" becomes 11 29 C0 00 00. With
// an odd count the last high half is 0. The 8-character header comes first, so nibble n of the
// object lies in file byte 8 + n/2, rounded down.
std::string FromNibbles(const std::string& digits, const std::string& header = "HPHP48-X") {
  std::string out = header;
  for (size_t i = 0; i < digits.size(); i += 2)
    out.push_back(static_cast<char>(Hex(digits[i]) | (i + 1 < digits.size() ? Hex(digits[i + 1]) : 0) << 4));
  return out;
}

// Takes one nibble at a time from a start of 0, straight from the digits, so a mistake in packing
// or in the library's CRC cannot hide in the expected value. A single nibble 1 gives 1081h.
uint16_t ReferenceCrc(const std::string& digits) {
  uint16_t crc = 0;
  for (char c : digits) crc = static_cast<uint16_t>((crc >> 4) ^ (((crc ^ Hex(c)) & 0xF) * 0x1081));
  return crc;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct HandCase {
  const char* What;
  std::string Digits;  // nibbles in memory order
  Type ObjectType;
  uint64_t Nibbles;
};

// Objects written out nibble by nibble; their sizes counted by hand.
TEST(Hp48Objects, SmallObjectsSizedByTheirLayout) {
  // Numbers are written lowest nibble first, so "C0000" is 12. A length field counts its own five
  // nibbles but not the prolog: the empty string has length 5 and size 5 + 5 = 10, the backup
  // object "A0000" and size 5 + 10 = 15. The tagged object adds up as prolog 5, character count 2,
  // one character 2, inner object 10, which makes 19.
  const HandCase cases[] = {
      {"system binary 12", "11920C0000", Type::SystemBinary, 10},
      {"character A", "FB92014", Type::Character, 7},
      {"XLIB 700 12",
       "29E20"
       "CB2"
       "C00",
       Type::RomPointer, 11},
      {"local name 'ab'",
       "D6E20"
       "20"
       "1626",
       Type::LocalName, 11},
      {"global name with no characters",
       "84E20"
       "00",
       Type::GlobalName, 7},
      {"string of 0 characters",
       "C2A20"
       "50000",
       Type::String, 10},
      {"tagged :A: 12 (a system binary)",
       "CFA20"
       "10"
       "14"
       "11920C0000",
       Type::Tagged, 19},
      {"tagged of a tagged",
       "CFA20"
       "10"
       "14"
       "CFA20"
       "10"
       "24"
       "11920C0000",
       Type::Tagged, 28},
      {"program with a ROM pointer and a list",
       "D9D20"
       "12345"
       "47A20"
       "B2130"
       "B2130",
       Type::Program, 25},
      {"empty directory",
       "69A20"
       "000"
       "00000",
       Type::Directory, 13},
      {"backup object (length-prefixed)",
       "26B20"
       "A0000"
       "12345",
       Type::Backup, 15},
  };
  for (const HandCase& c : cases) {
    hp48::ObjectReport r = hp48::Examine(FromNibbles(c.Digits));
    EXPECT_EQ(r.ObjectType, c.ObjectType) << c.What;
    EXPECT_TRUE(r.Sized) << c.What << ": " << hp48::DamageText(r);
    EXPECT_EQ(r.Nibbles, c.Nibbles) << c.What;
    // Only the object's own nibbles count, not the spare half byte that fills up an odd size.
    EXPECT_EQ(r.Crc, ReferenceCrc(c.Digits.substr(0, c.Nibbles))) << c.What;
    EXPECT_FALSE(r.Damaged()) << c.What << ": " << hp48::DamageText(r);
  }
}

struct DamageCase {
  const char* What;
  std::string Bytes;
  Damage Fault;
  // Counted from the start of the file, header included, and rounded down when the fault starts in
  // the middle of a byte. The program without its end marker stops after 15 nibbles: 8 + 7 = 15.
  uint64_t Offset;  // byte of the file named
};

TEST(Hp48Objects, DamagedFilesSayWhatAndWhere) {
  const std::string lib = ReadFixture("hp48/UTIL/tea48.lib");  // 772 bytes, object 764
  ASSERT_EQ(lib.size(), 772u);
  std::string changed = lib;
  // The changed byte lies inside the body, yet the fault is placed at the stored CRC, the last two
  // bytes: 772 - 2 = 770.
  changed[400] ^= 0x10;
  std::string longer = lib;  // length field (nibbles 5-9) one more
  // Nibble 5 is the high half of file byte 10, hence 0x10 for one. The object's 1528 nibbles less
  // the prolog give a length of 1523, or 5F3h, so its lowest digit 3 takes both changes without a
  // carry. One more needs 1529 nibbles where 1528 exist; two fewer move the CRC's place back a
  // byte, to 769.
  longer[10] = static_cast<char>(longer[10] + 0x10);
  std::string shorter = lib;
  shorter[10] = static_cast<char>(shorter[10] - 0x20);
  // Every level is properly closed, so depth is the only fault. Each prolog takes two and a half
  // bytes, which puts the first one beyond the bound at 8 + kMaxDepth * 5 / 2.
  const std::string deep = FromNibbles(Repeat("D9D20", 10000) + Repeat("B2130", 10000));
  const DamageCase cases[] = {
      {"library with one byte changed", changed, Damage::LibraryCrc, 770},
      {"library cut short by one byte", lib.substr(0, 771), Damage::CutShort, 8},
      {"library with bytes appended", lib + "XYZ", Damage::TrailingBytes, 772},
      {"length field past the end", longer, Damage::CutShort, 8},
      {"length field short of the end", shorter, Damage::LibraryCrc, 769},
      {"library too short for a title count and a CRC",
       FromNibbles("04B20"
                   "60000"
                   "0"),
       Damage::BadLength, 8},
      {"string length field below 5",
       FromNibbles("C2A20"
                   "30000"),
       Damage::BadLength, 8},
      {"program without its end marker",
       FromNibbles("D9D20"
                   "11920C0000"),
       Damage::CutShort, 15},
      {"nesting 10,000 deep", deep, Damage::TooDeep, 8 + hp48::kMaxDepth * 5 / 2},
      {"end marker as a tagged object's object",
       FromNibbles("CFA20"
                   "10"
                   "14"
                   "B2130"),
       Damage::StrayEnd, 12},
      {"external object inside a list",
       FromNibbles("47A20"
                   "AAB20"
                   "00000"
                   "B2130"),
       Damage::UnknownInside, 10},
      {"header only", "HPHP48-R", Damage::CutShort, 8},
      {"header cut", "HPHP48", Damage::CutShort, 6},
  };
  for (const DamageCase& c : cases) {
    hp48::ObjectReport r = hp48::Examine(c.Bytes);
    // Even a cut header counts as a binary HP48 file, so it is reported as damaged rather than as
    // foreign.
    EXPECT_EQ(r.Kind, hp48::FileKind::Binary) << c.What;
    EXPECT_EQ(r.Fault, c.Fault) << c.What << ": " << hp48::DamageText(r);
    EXPECT_EQ(r.FaultOffset, c.Offset) << c.What << ": " << hp48::DamageText(r);
    std::vector<std::string> lines = hp48::DetailLines(r);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Fichier endommagé"), lines.end()) << c.What;
  }
}

TEST(Hp48Objects, PaddingAndSpareNibblesAreNotDamage) {
  const std::string lib = ReadFixture("hp48/UTIL/tea48.lib");
  for (const std::string& tail : {std::string(100, '\0'), std::string(127, '\x1a')}) {
    hp48::ObjectReport r = hp48::Examine(lib + tail);
    EXPECT_FALSE(r.Damaged()) << hp48::DamageText(r);
    EXPECT_EQ(r.PaddingBytes, tail.size());
    // The padding is counted apart and leaves the object's size alone: 764 bytes are 1528 nibbles.
    EXPECT_EQ(r.Nibbles, 1528u);
  }
  // A spare half byte after an odd-sized object, whatever it holds.
  hp48::ObjectReport odd =
      hp48::Examine(FromNibbles("FB92014"
                                "7"));
  EXPECT_FALSE(odd.Damaged());
  EXPECT_EQ(odd.Nibbles, 7u);
}

TEST(Hp48Objects, NestingWithinTheBoundIsWalked) {
  // Exactly kMaxDepth lists are still accepted; one more would be TooDeep.
  const std::string digits = Repeat("47A20", hp48::kMaxDepth) + Repeat("B2130", hp48::kMaxDepth);
  hp48::ObjectReport r = hp48::Examine(FromNibbles(digits));
  EXPECT_FALSE(r.Damaged()) << hp48::DamageText(r);
  EXPECT_EQ(r.Nibbles, digits.size());
  EXPECT_EQ(r.Crc, ReferenceCrc(digits));
}

TEST(Hp48Objects, UnknownPrologIsReportedNotGuessed) {
  hp48::ObjectReport r =
      hp48::Examine(FromNibbles("43210"
                                "0000000000"));
  EXPECT_EQ(r.ObjectType, Type::Unknown);
  // The digits 43210 read lowest nibble first give 01234h.
  EXPECT_EQ(r.Prolog, 0x01234u);
  EXPECT_FALSE(r.Sized);
  // An unknown prolog on the outside only leaves the size open; inside a list the same doubt is
  // damage, UnknownInside.
  EXPECT_FALSE(r.Damaged());
  EXPECT_EQ(hp48::DetailLines(r)[1], "Type      : inconnu (prologue #01234h)");
}

TEST(Hp48Text, HeaderModesAndFilesThatAreNotHp48) {
  hp48::ObjectReport round = hp48::Examine(ReadFixture("hp48/UTIL/ROUND"));
  EXPECT_EQ(round.Kind, hp48::FileKind::Text);
  EXPECT_EQ(round.Translate, '3');
  EXPECT_EQ(round.Angle, 'R');
  EXPECT_EQ(round.Fraction, '.');
  EXPECT_FALSE(round.HasAsc);
  EXPECT_EQ(hp48::DetailLines(round)[2], "            traduction 3, angles en radians, virgule .");
  // These must yield the single line and no details at all.
  for (const char* rel :
       {"hp48/MATH/Lissa.rpl", "hp48/UTIL/DEC3IN.G48", "synthetic/EMPTY.DAT", "synthetic/HP39BIN.BIN"}) {
    hp48::ObjectReport r = hp48::Examine(ReadFixture(rel));
    EXPECT_EQ(r.Kind, hp48::FileKind::NotHp48) << rel;
    EXPECT_EQ(hp48::DetailLines(r), std::vector<std::string>{"Fichier non HP48"}) << rel;
  }
}

// The ->ASC string of a 1990 posting, from its %%HP line on: it decodes to
// the code object c48 (1738 bytes, #9D0Eh, as the posting says).
TEST(Hp48Text, AscStringDecodedAndChecked) {
  const std::string post = ReadFixture("objects/JEUX/CHIP/C48ORIG.TXT");
  // The posting's text before the header is skipped, as Examine is given the string from %%HP on.
  const size_t at = post.find("%%HP");
  ASSERT_NE(at, std::string::npos);
  const std::string asc = post.substr(at);
  hp48::ObjectReport r = hp48::Examine(asc);
  EXPECT_EQ(r.Kind, hp48::FileKind::Text);
  EXPECT_EQ(r.Translate, '1');
  ASSERT_TRUE(r.HasAsc);
  EXPECT_EQ(r.ObjectType, Type::Code);
  // 1738 bytes, two nibbles each.
  EXPECT_EQ(r.Nibbles, 3476u);
  EXPECT_EQ(r.Crc, 0x9D0E);
  EXPECT_EQ(r.AscStoredCrc, 0x9D0E);
  EXPECT_FALSE(r.Damaged());

  std::string bad = asc;
  // Ten digits on from the start of the prolog is just past the five-digit length, so the change
  // hits the code itself: type and size still read well and only the checksum can tell.
  bad[bad.find("CCD20") + 10] = bad[bad.find("CCD20") + 10] == '0' ? '1' : '0';
  hp48::ObjectReport b = hp48::Examine(bad);
  EXPECT_TRUE(b.HasAsc);
  EXPECT_EQ(b.Fault, Damage::AscChecksum) << hp48::DamageText(b);
}

}  // namespace
