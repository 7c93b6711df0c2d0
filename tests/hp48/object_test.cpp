#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "hp48/crc.h"
#include "hp48/object.h"

namespace fs = std::filesystem;
using hp48::Damage;
using hp48::Type;

namespace {

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

uint16_t ReferenceCrc(const std::string& nibbleDigits) {
  uint16_t crc = 0;
  for (char c : nibbleDigits) {
    int n = c <= '9' ? c - '0' : c - 'A' + 10;
    crc = static_cast<uint16_t>((crc >> 4) ^ (((crc ^ n) & 0xF) * 0x1081));
  }
  return crc;
}

TEST(Hp48Crc, SlicedTablesAgreeWithTheNibbleStepAtEveryAlignment) {
  std::mt19937 rng(48);
  std::vector<uint8_t> bytes(300);
  for (auto& b : bytes) b = static_cast<uint8_t>(rng());
  std::vector<uint8_t> nibbles;
  for (uint8_t b : bytes) {
    nibbles.push_back(b & 0xF);
    nibbles.push_back(b >> 4);
  }
  hp48::Nibbles n{bytes.data(), nibbles.size()};
  for (uint64_t from : {0, 1, 2, 5, 17}) {
    for (uint64_t count : {0, 1, 2, 3, 15, 16, 17, 33, 200, 401}) {
      uint16_t want = hp48::CrcOfNibbles(nibbles.data() + from, count);
      EXPECT_EQ(hp48::CrcRange(n, from, count), want) << from << "+" << count;
      uint16_t a = 0x1234, b = 0;
      hp48::CrcRangeTwice(n, from, count, a, b);
      EXPECT_EQ(b, want);
      EXPECT_EQ(a, hp48::CrcOfNibbles(nibbles.data() + from, count, 0x1234));
    }
  }
}

// Where the files are: the ones the project keeps, then the shared corpus
// (present beside the repository where the corpus is installed).
std::optional<fs::path> Find(const std::string& rel) {
  const fs::path src(VORLANE_SOURCE_DIR);
  for (const fs::path& base : {src / "tests/fixtures/hp48", src / "tests/fixtures/objects",
                               src / "../shared/corpus/hp48", src / "../../shared/corpus/hp48"}) {
    if (fs::exists(base / rel)) return base / rel;
  }
  return std::nullopt;
}

struct CorpusCase {
  const char* Path;
  Type ObjectType;
  uint64_t Nibbles;
  uint16_t Crc;
  const char* Source;  // where the expected values come from
};

// Sizes and checksums from the calculator itself (the file sent with
// XRECV to an emulated HP48GX, then BYTES), from the ->ASC posting that
// published c48 (its stated length and checksum), or for the objects the
// GX cannot load (HP49 series) from the file's length and the nibble-step
// reference CRC of this test.
const CorpusCase kCorpus[] = {
    {"MATH/Math.obj", Type::Program, 3275, 5646, "GX BYTES"},
    {"JEUX/CHIP/c48", Type::Code, 3476, 0x9D0E, "posting"},
    {"RE.HP", Type::Real, 21, 40565, "GX BYTES"},
    {"CX.HP", Type::Complex, 37, 45768, "GX BYTES"},
    {"ST.HP", Type::String, 20, 12432, "GX BYTES"},
    {"BI.HP", Type::BinaryInteger, 26, 46793, "GX BYTES"},
    {"LI.HP", Type::List, 64, 61696, "GX BYTES"},
    {"PR.HP", Type::Program, 35, 57669, "GX BYTES"},
    {"AL.HP", Type::Algebraic, 39, 64629, "GX BYTES"},
    {"UN.HP", Type::Unit, 49, 24662, "GX BYTES"},
    {"AR.HP", Type::Array, 73, 56017, "GX BYTES"},
    {"CA.HP", Type::Array, 89, 13205, "GX BYTES"},
    {"GR.HP", Type::Grob, 52, 44156, "GX BYTES"},
    {"EL.HP", Type::List, 10, 30182, "GX BYTES"},
    {"ES.HP", Type::String, 10, 51135, "GX BYTES"},
    {"DI.HP", Type::Directory, 72, 43862, "GX BYTES"},
    {"DE.HP", Type::Directory, 13, 24171, "GX BYTES"},
    {"JEUX/CHIP/SCHIP", Type::Code, 4339, 25990, "GX BYTES"},
    {"JEUX/Risk.obj", Type::Program, 2059, 34215, "GX BYTES"},
    {"MATH/Lissa.obj", Type::Program, 1733, 29362, "GX BYTES"},
    {"UTIL/tea48.lib", Type::Library, 1528, 52311, "GX BYTES"},
    // The shared corpus only (no licence to keep them in the project).
    {"JEUX/OGB.lib", Type::Library, 6189, 23593, "GX BYTES"},
    {"UTIL/EZCHAR12.LIB", Type::Library, 4098, 36335, "GX BYTES"},
    {"MATH/PRIMES/primes.hp", Type::Library, 1423, 64016, "GX BYTES"},
    {"JEUX/TTT", Type::Program, 3248, 47988, "GX BYTES"},
    {"JEUX/SOKO48", Type::Program, 35545, 55227, "GX BYTES"},
    {"MATH/MGRID", Type::Program, 883, 55801, "GX BYTES"},
    {"MATH/PRIMES/PRIMA48.HP", Type::Program, 128, 5886, "GX BYTES"},
    {"UTIL/ABOUT.GRO", Type::Grob, 62, 18741, "GX BYTES"},
    {"UTIL/EZTITLE.GRO", Type::Grob, 258, 16127, "GX BYTES"},
};

TEST(Hp48Corpus, TypeSizeAndChecksumAsTheCalculatorShowsThem) {
  for (const CorpusCase& c : kCorpus) {
    auto path = Find(c.Path);
    if (!path) {
      std::cout << "skipped (corpus not installed): " << c.Path << "\n";
      continue;
    }
    hp48::ObjectReport r = hp48::Examine(ReadFile(*path));
    EXPECT_EQ(r.Kind, hp48::FileKind::Binary) << c.Path;
    EXPECT_EQ(r.ObjectType, c.ObjectType) << c.Path;
    EXPECT_TRUE(r.Sized) << c.Path;
    EXPECT_EQ(r.Nibbles, c.Nibbles) << c.Path << " (" << c.Source << ")";
    EXPECT_EQ(r.Crc, c.Crc) << c.Path << " (" << c.Source << ")";
    EXPECT_FALSE(r.Damaged()) << c.Path << ": " << hp48::DamageText(r);
  }
}

// Programs of the HP49 series: the object ends with the end marker that is
// the last (or, with a spare nibble, next to last) of the file.
TEST(Hp48Corpus, Hp49ProgramsEndAtTheEndMarkerThatEndsTheirFile) {
  for (const char* rel : {"JEUX/SOKO49", "UTIL/BFI.HP", "UTIL/bfj16.hp", "MATH/PRIMES/PRIMA49.HP"}) {
    auto path = Find(rel);
    if (!path) {
      std::cout << "skipped (corpus not installed): " << rel << "\n";
      continue;
    }
    std::string bytes = ReadFile(*path);
    std::string digits;
    for (size_t i = 8; i < bytes.size(); ++i) {
      digits.push_back("0123456789ABCDEF"[bytes[i] & 0xF]);
      digits.push_back("0123456789ABCDEF"[(bytes[i] >> 4) & 0xF]);
    }
    size_t end = digits.size();
    if (digits.compare(end - 5, 5, "B2130") != 0) --end;
    ASSERT_EQ(digits.compare(end - 5, 5, "B2130"), 0) << rel;
    hp48::ObjectReport r = hp48::Examine(bytes);
    EXPECT_TRUE(r.Hp49) << rel;
    EXPECT_EQ(r.ObjectType, Type::Program) << rel;
    EXPECT_EQ(r.Nibbles, end) << rel;
    EXPECT_EQ(r.Crc, ReferenceCrc(digits.substr(0, end))) << rel;
    EXPECT_FALSE(r.Damaged()) << rel << ": " << hp48::DamageText(r);
  }
}

// Sumr.obj: the name 'Sumr' (5 + 2 + 4 x 2 nibbles), then 2.5 bytes the
// name does not account for.
TEST(Hp48Corpus, NameFollowedByStrayBytes) {
  hp48::ObjectReport r = hp48::Examine(ReadFile(*Find("JEUX/Sumr.obj")));
  EXPECT_EQ(r.ObjectType, Type::GlobalName);
  EXPECT_EQ(r.Nibbles, 15u);
  EXPECT_EQ(r.Crc, ReferenceCrc("84E20"
                                "40"
                                "35"
                                "57"
                                "D6"
                                "27"));
  EXPECT_EQ(r.Fault, Damage::TrailingBytes);
  EXPECT_EQ(r.FaultOffset, 16u);
  EXPECT_EQ(r.FaultCount, 2u);
}

struct LibraryCase {
  const char* Path;
  const char* Title;
  uint16_t Number;
  uint16_t StoredCrc;
};

// The seven real libraries: each one's stored CRC must be the CRC of its
// body; a mismatch would mean the CRC is computed wrongly.
const LibraryCase kLibraries[] = {
    {"JEUX/OGB.lib", "OGB   :1.0 Othello Game Board DL 011029", 848, 0xC25E},
    {"JEUX/MINEHT49", "MINEHUNT Conversion by DL 010405", 771, 0xA885},
    {"UTIL/EZCHAR12.LIB", "EZCHAR v1.2a -Daniel Lidström '98", 640, 0xB619},
    {"UTIL/tea48.lib", "TEA   :1.0 Tiny encryption algorithm DL 010416", 772, 0xE386},
    {"UTIL/tea49.lib", "TEA   :1.0 Tiny encryption algorithm DL 010416", 772, 0xEB6F},
    {"MATH/PRIMES/primes.hp", "Primes", 512, 0x7C15},
    {"UTIL/CIRCUITO.HP", "Circuitos Electrónicos", 819, 0x3638},
};

TEST(Hp48Corpus, EveryLibraryPassesItsOwnCheck) {
  for (const LibraryCase& c : kLibraries) {
    auto path = Find(c.Path);
    if (!path) {
      std::cout << "skipped (corpus not installed): " << c.Path << "\n";
      continue;
    }
    std::string bytes = ReadFile(*path);
    hp48::ObjectReport r = hp48::Examine(bytes);
    EXPECT_EQ(r.ObjectType, Type::Library) << c.Path;
    EXPECT_TRUE(r.IsLibrary);
    EXPECT_EQ(r.LibraryTitle, c.Title) << c.Path;
    EXPECT_EQ(r.LibraryNumber, c.Number) << c.Path;
    EXPECT_EQ(r.LibraryStoredCrc, c.StoredCrc) << c.Path;
    EXPECT_EQ(r.LibraryComputedCrc, c.StoredCrc) << c.Path;
    EXPECT_FALSE(r.Damaged()) << c.Path << ": " << hp48::DamageText(r);
    // The whole object: the length field's size, the reference CRC.
    std::string digits;
    for (size_t i = 8; i < bytes.size(); ++i) {
      digits.push_back("0123456789ABCDEF"[bytes[i] & 0xF]);
      digits.push_back("0123456789ABCDEF"[(bytes[i] >> 4) & 0xF]);
    }
    uint64_t length = 0;
    for (int i = 4; i >= 0; --i) length = length * 16 + std::stoul(digits.substr(5 + i, 1), nullptr, 16);
    EXPECT_EQ(r.Nibbles, 5 + length) << c.Path;
    EXPECT_EQ(r.Crc, ReferenceCrc(digits.substr(0, 5 + length))) << c.Path;
  }
}

}  // namespace
