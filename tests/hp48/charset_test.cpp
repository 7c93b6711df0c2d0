// The calculator's characters on the PC and back: shared characters map,
// the rest go as the trigraphs the calculator itself writes.
#include "hp48/charset.h"

#include <gtest/gtest.h>

#include "base/cp437.h"

namespace {

TEST(Charset, FromTheCalculator) {
  struct Case {
    std::string Hp;
    const char* Shown;  // UTF-8 of the CP437 result
  } cases[] = {
      {"\xAB 1 2 \xBB", "« 1 2 »"},
      {"\x8D X", "\\-> X"},  // no arrow in CP437's upper half
      {"\x85\x87\x89\x8A\x8C\x9E\x9F", "Σπ≤≥α■∞"},
      {"\xE9t\xE9 \xC7\xE0", "été Çà"},
      {"\x81 \x95 \xD7 \xA9", "\\x- \\Gh \\.x \\169"},  // x-bar, small theta, times, copyright
      {"Error: Undefined Name\r\n", "Error: Undefined Name\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(base::ToUtf8(hp48::CalculatorToCp437(c.Hp), false), c.Shown) << c.Shown;
}

TEST(Charset, ToTheCalculator) {
  struct Case {
    const char* Typed;  // UTF-8 of what is typed in CP437
    std::string Hp;
  } cases[] = {
      {"« 1 2 »", "\xAB 1 2 \xBB"},
      {"\\<< \\-> X \\>>", "\xAB \x8D X \xBB"},
      {"\\GS\\Gm\\160\\255", "\x85\xB5\xA0\xFF"},
      {"é π", "\xE9 \x87"},
      {"\\256 \\q \\- \\", "\\256 \\q \\- \\"},  // no trigraph: the backslash stays
      {"╔", "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(hp48::Cp437ToCalculator(base::Cp(c.Typed)), c.Hp) << c.Typed;
}

// Whatever the calculator sends comes back to it as the same character.
TEST(Charset, EveryUpperCharacterGoesBothWays) {
  for (int ch = 0x80; ch < 0x100; ++ch) {
    const std::string one(1, static_cast<char>(ch));
    EXPECT_EQ(hp48::Cp437ToCalculator(hp48::CalculatorToCp437(one)), one) << ch;
  }
}

}  // namespace
