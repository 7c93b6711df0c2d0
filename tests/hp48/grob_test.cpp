// GROB files: the layout of the pixels in the file's bytes, both ways,
// against pictures worked out by hand and checked on the calculator, and
// the files that are not GROBs the reader can vouch for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hp48/grob.h"
#include "hp48/object.h"
#include "support/fixture_file.h"

namespace {

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

struct HandWorked {
  const char* What;
  uint32_t Width, Height;
  std::vector<std::string> Rows;  // '#' dark
  std::string File;               // worked out nibble by nibble
  uint16_t Crc;                   // BYTES on the GX for the calculator's own GROB
  uint64_t Size;                  // bytes, as BYTES shows them
};

// GROB 8 2 F008: prolog E1B20, length 13h (3 1 0 0 0), height 2, width 8,
// rows 0Fh and 80h. GROB 13 3 1001FFF1E000: rows of two bytes (13 pixels
// padded to 16), length 1Bh. Both typed on the emulated GX, where BYTES
// gave these sizes and checksums.
const HandWorked kHandWorked[] = {
    {"8 x 2",
     8,
     2,
     {"####....", ".......#"},
     "HPHP48-R" + Bytes({0x1E, 0x2B, 0x30, 0x01, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00, 0x0F, 0x80}),
     12638,
     12},
    {"13 x 3",
     13,
     3,
     {"#...........#", "#############", ".###........."},
     "HPHP48-R" +
         Bytes({0x1E, 0x2B, 0xB0, 0x01, 0x00, 0x03, 0x00, 0xD0, 0x00, 0x00, 0x01, 0x10, 0xFF, 0x1F, 0x0E, 0x00}),
     64185,
     16},
};

std::vector<uint8_t> RowsOf(const HandWorked& c) {
  const uint32_t rowBytes = hp48::GrobRowBytes(c.Width);
  std::vector<uint8_t> rows(rowBytes * c.Height);
  for (uint32_t y = 0; y < c.Height; ++y)
    for (uint32_t x = 0; x < c.Width; ++x)
      if (c.Rows[y][x] == '#') rows[y * rowBytes + x / 8] |= static_cast<uint8_t>(1u << (x % 8));
  return rows;
}

TEST(Grob, HandWorkedLayoutsBothWays) {
  for (const HandWorked& c : kHandWorked) {
    SCOPED_TRACE(c.What);
    // Pixels to the file.
    EXPECT_EQ(hp48::MakeGrobFile(c.Width, c.Height, RowsOf(c).data()), c.File);
    // The file to pixels, as the object reader and BYTES see it.
    const auto* data = reinterpret_cast<const uint8_t*>(c.File.data());
    hp48::GrobRead g = hp48::ReadGrob(data, c.File.size());
    ASSERT_EQ(g.Fault, hp48::GrobFault::None);
    EXPECT_EQ(g.Layout.Width, c.Width);
    EXPECT_EQ(g.Layout.Height, c.Height);
    EXPECT_EQ(g.Report.Crc, c.Crc);
    EXPECT_EQ(g.Report.Nibbles, 2 * c.Size);
    EXPECT_EQ(hp48::GrobBytes(c.Width, c.Height), c.Size);
    for (uint32_t y = 0; y < c.Height; ++y)
      for (uint32_t x = 0; x < c.Width; ++x)
        EXPECT_EQ(hp48::GrobPixel(data, g.Layout, x, y), c.Rows[y][x] == '#') << x << "," << y;
  }
}

// A picture drawn on the GX's PICT, sent with XSEND (00h padding after it),
// against the calculator's own display of it.
TEST(Grob, CalculatorPictureReadsAsItsDisplayShowedIt) {
  const std::string file = FixtureBytes("objects/PICT.HP");
  const std::string shown = FixtureBytes("objects/PICT.TXT");
  const auto* data = reinterpret_cast<const uint8_t*>(file.data());
  hp48::GrobRead g = hp48::ReadGrob(data, file.size());
  ASSERT_EQ(g.Fault, hp48::GrobFault::None);
  ASSERT_EQ(g.Layout.Width, 131u);
  ASSERT_EQ(g.Layout.Height, 64u);
  EXPECT_EQ(g.Report.Crc, 31536);
  EXPECT_EQ(g.Report.Nibbles, 2 * 1098u);
  size_t at = 0, mismatches = 0;
  for (uint32_t y = 0; y < 64; ++y, ++at)
    for (uint32_t x = 0; x < 131; ++x, ++at) mismatches += hp48::GrobPixel(data, g.Layout, x, y) != (shown[at] == '#');
  EXPECT_EQ(mismatches, 0u);
}

TEST(Grob, SpareBitsOfANewFileAreClear) {
  std::vector<uint8_t> rows(2 * 3, 0xFF);  // 13 x 3, every bit set
  const std::string file = hp48::MakeGrobFile(13, 3, rows.data());
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(static_cast<uint8_t>(file[hp48::kGrobRowsAt + 2 * y]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(file[hp48::kGrobRowsAt + 2 * y + 1]), 0x1F);
  }
  // The smallest pictures are objects the reader vouches for too.
  for (uint32_t w : {0u, 1u, 7u, 8u, 9u})
    for (uint32_t h : {0u, 1u}) {
      const std::vector<uint8_t> none(hp48::GrobRowBytes(w) * h + 1, 0);
      const std::string f = hp48::MakeGrobFile(w, h, none.data());
      EXPECT_EQ(hp48::ReadGrob(reinterpret_cast<const uint8_t*>(f.data()), f.size()).Fault, hp48::GrobFault::None)
          << w << " x " << h;
    }
}

std::string WithLength(std::string file, uint32_t length) {
  for (int i = 0; i < 5; ++i) {
    const uint64_t nibble = 5 + i;
    const uint8_t v = (length >> (4 * i)) & 0xF;
    char& b = file[8 + nibble / 2];
    b = static_cast<char>(nibble & 1 ? (b & 0x0F) | v << 4 : (b & 0xF0) | v);
  }
  return file;
}

TEST(Grob, WhatIsNotAGrobTheReaderCanVouchFor) {
  const std::string grob = kHandWorked[1].File;  // 13 x 3, length 1Bh
  std::string hp49 = grob;
  hp49[5] = '9';
  struct {
    const char* What;
    std::string File;
    hp48::GrobFault Fault;
  } cases[] = {
      {"an HP49 header", hp49, hp48::GrobFault::None},
      {"XSEND padding", grob + std::string(100, '\0'), hp48::GrobFault::None},
      {"a calculator's blank 16 x 8 picture", FixtureBytes("objects/GR.HP"), hp48::GrobFault::None},
      {"text", "%%HP: T(3)A(D)F(.);\nGROB 8 2 F008\n", hp48::GrobFault::NotBinary},
      {"a program", FixtureBytes("objects/PR.HP"), hp48::GrobFault::NotGrob},
      {"a header alone", "HPHP48-R", hp48::GrobFault::Damaged},
      {"a row cut off", grob.substr(0, grob.size() - 1), hp48::GrobFault::Damaged},
      {"a byte after it", grob + "x", hp48::GrobFault::Damaged},
      {"no room for the sizes", WithLength(grob, 12).substr(0, 8 + 9), hp48::GrobFault::BadLength},
      // Rows of 3 bytes for 13 pixels: not how the calculator lays them out.
      {"rows too long", WithLength(grob, 15 + 3 * 6) + std::string(3, '\0'), hp48::GrobFault::BadLength},
  };
  for (const auto& c : cases) {
    hp48::GrobRead g = hp48::ReadGrob(reinterpret_cast<const uint8_t*>(c.File.data()), c.File.size());
    EXPECT_EQ(g.Fault, c.Fault) << c.What << ": " << hp48::DamageText(g.Report);
  }
}

}  // namespace
