/*
 * Checks the conversion between CP437 bytes and Unicode: chosen cells one way, then bytes to UTF-8
 * and back, then accented letters, arrows and blocks as they appear in source strings.
 */
#include <gtest/gtest.h>

#include "base/cp437.h"

using base::Cp;
using base::Cp437ToUnicode;
using base::ToUtf8;

TEST(Cp437, ControlGlyphsAndTrickyHighCells) {
  struct Case {
    uint8_t Byte;
    char32_t Code;
  } cases[] = {{0x00, 0x20},   {0x01, 0x263A}, {0x10, 0x25BA}, {0x11, 0x25C4}, {0x1F, 0x25BC},
               {0x7F, 0x2302}, {0x82, 0x00E9}, {0x9E, 0x20A7}, {0xB2, 0x2593}, {0xE1, 0x00DF},
               {0xE6, 0x00B5}, {0xF9, 0x2219}, {0xFA, 0x00B7}, {0xFF, 0x00A0}, {'A', 'A'}};
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUnicode(c.Byte), c.Code) << int(c.Byte);
}

TEST(Cp437, RoundTripOfEveryPrintableByte) {
  // Byte 0 is left out because it maps to a space, which converts back to 0x20 and not to 0.
  for (int b = 1; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(Cp(ToUtf8(one)), one) << b;
  }
}

TEST(Cp437, SourceLiteralsConvert) {
  EXPECT_EQ(Cp("Répertoire"), std::string("R\x82pertoire"));
  EXPECT_EQ(Cp("◄ F1 ►"), std::string("\x11 F1 \x10"));
  EXPECT_EQ(Cp("█▄▀"), std::string("\xDB\xDC\xDF"));
  EXPECT_EQ(Cp("a€b"), "ab");  // no euro sign in CP437
}
