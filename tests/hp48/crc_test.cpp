// The calculator's CRC over long runs: each way of taking whole bytes, and
// the nibble ranges around them, against the nibble step it stands for.
#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <vector>

#include "hp48/crc.h"
#include "hp48/crc_detail.h"
#include "hp48/object.h"

namespace {

// Each side of the 16-byte block, of the folding's rounds (64 bytes, 128
// for the wide one) and of the tables' four chains (from 1 KB), and long
// odd runs.
const uint64_t kLengths[] = {0, 1, 15, 16, 17, 63, 64, 65, 127, 128, 129, 255, 256, 1023, 1024, 4097, 100 * 1024 + 13};
const uint16_t kStarts[] = {0x0000, 0x1D0F, 0xFFFF};

struct Data {
  std::vector<uint8_t> Bytes;
  std::vector<uint8_t> Nibbles;  // low half of each byte first
};

const Data& Random() {
  static const Data d = [] {
    Data out;
    std::mt19937 rng(4848);
    out.Bytes.resize(100 * 1024 + 64);
    for (auto& b : out.Bytes) {
      b = static_cast<uint8_t>(rng());
      out.Nibbles.push_back(b & 0x0F);
      out.Nibbles.push_back(b >> 4);
    }
    return out;
  }();
  return d;
}

struct BytePath {
  const char* Name;
  uint16_t (*Run)(uint16_t crc, const uint8_t* p, uint64_t bytes);
  bool Available;
};

TEST(Hp48Crc, EveryWholeBytePathAgreesWithTheNibbleStep) {
  const BytePath paths[] = {
      {"tables", hp48::detail::CrcBytesByTable, true},
      {"folding", hp48::detail::CrcBytesByFolding, hp48::detail::FoldingAvailable()},
      {"wide folding", hp48::detail::CrcBytesByWideFolding, hp48::detail::WideFoldingAvailable()},
  };
  const Data& d = Random();
  for (const BytePath& path : paths) {
    if (!path.Available) {
      std::cout << "not checked (no carry-less multiply on this processor): " << path.Name << "\n";
      continue;
    }
    for (uint64_t bytes : kLengths) {
      for (uint64_t at : {0, 1, 3, 8}) {  // the buffer's alignments
        for (uint16_t start : kStarts) {
          uint16_t want = hp48::CrcOfNibbles(d.Nibbles.data() + 2 * at, 2 * bytes, start);
          EXPECT_EQ(path.Run(start, d.Bytes.data() + at, bytes), want)
              << path.Name << ": " << bytes << " bytes at " << at << " from " << start;
        }
      }
    }
  }
}

// Nibble ranges: an odd first nibble and an odd count leave half bytes
// on either side of the whole bytes.
TEST(Hp48Crc, LongRangesAgreeWithTheNibbleStepAtOddStartsAndEnds) {
  const Data& d = Random();
  hp48::Nibbles n{d.Bytes.data(), d.Nibbles.size()};
  for (uint64_t bytes : kLengths) {
    for (uint64_t from : {0, 1, 6, 7}) {
      for (uint64_t count : {2 * bytes, 2 * bytes + 1}) {
        for (uint16_t start : kStarts) {
          const uint8_t* first = d.Nibbles.data() + from;
          const uint16_t want = hp48::CrcOfNibbles(first, count, start);
          EXPECT_EQ(hp48::CrcRange(n, from, count, start), want) << from << "+" << count << " from " << start;
          uint16_t a = start, b = 0;
          hp48::CrcRangeTwice(n, from, count, a, b);
          EXPECT_EQ(a, want) << from << "+" << count << " from " << start;
          EXPECT_EQ(b, hp48::CrcOfNibbles(first, count)) << from << "+" << count;
        }
      }
    }
  }
}

}  // namespace
