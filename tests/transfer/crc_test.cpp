// Block checks: CRC-16/XMODEM through the table and bit by bit, checksum.
#include <gtest/gtest.h>

#include <string>

#include "transfer/xmodem/crc.h"

namespace {

uint16_t BitwiseCrc(const std::string& s) {
  uint16_t crc = 0;
  for (unsigned char c : s) crc = CrcTableEntry(c, 0x1021, crc);
  return crc;
}

uint16_t TableCrc(const std::string& s) { return CrcOf(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

TEST(BlockChecks, KnownCrcValuesThroughTheTableAndBitByBit) {
  struct Case {
    std::string Text;
    uint16_t Crc;
  };
  for (const Case& c : {Case{"123456789", 0x31C3}, Case{"abc", 0x9DD6}, Case{"", 0}}) {
    EXPECT_EQ(TableCrc(c.Text), c.Crc) << c.Text;
    EXPECT_EQ(BitwiseCrc(c.Text), c.Crc) << c.Text;
  }
}

// Every length and alignment: whole groups of eight, a remainder, neither.
TEST(BlockChecks, CrcOfAnyLengthIsTheByteAfterByteCrc) {
  std::string data(1100, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 167 + 13) ^ (i >> 3));
  for (size_t start : {0u, 1u, 5u})
    for (size_t n = 0; n + start <= data.size(); n += (n < 40 ? 1 : 61)) {
      std::string piece = data.substr(start, n);
      ASSERT_EQ(TableCrc(piece), BitwiseCrc(piece)) << "start " << start << ", length " << n;
    }
  std::string packet(1024, '\xFF');
  EXPECT_EQ(TableCrc(packet), BitwiseCrc(packet));
}

// The table is built by the compiler: its entries are known before any
// transfer starts.
TEST(BlockChecks, TableEntriesAreTheStandardOnes) {
  static_assert(kCrcTable[0] == 0 && kCrcTable[1] == 0x1021 && kCrcTable[255] == 0x1EF0);
  EXPECT_EQ(kCrcTable[0], 0);
  EXPECT_EQ(kCrcTable[1], 0x1021);
  EXPECT_EQ(kCrcTable[255], 0x1EF0);
  for (int v = 0; v < 256; ++v)
    EXPECT_EQ(kCrcTable[static_cast<size_t>(v)], CrcTableEntry(static_cast<uint8_t>(v), 0x1021, 0)) << v;
}

TEST(BlockChecks, ChecksumIsTheSumModulo256) {
  std::string ff(128, '\xFF');
  EXPECT_EQ(ChecksumOf(reinterpret_cast<const uint8_t*>(ff.data()), ff.size()), 0x80);
  EXPECT_EQ(ChecksumOf(nullptr, 0), 0);
}

}  // namespace
