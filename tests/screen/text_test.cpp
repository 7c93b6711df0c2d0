/*
 * Checks the helpers that build and trim screen text, mostly through an input and the exact string
 * expected. Padding and trimming take their fill character from the global PadChar, so those tests
 * set it inside a block through PadGuard; the checks outside such a block count on it being 0.
 */
#include "screen/text.h"

#include <gtest/gtest.h>

#include <climits>

#include "base/cp437.h"

namespace {

// Every case sets the fill character it needs and puts it back.
struct PadGuard {
  explicit PadGuard(char c) { PadChar = c; }
  // Goes back to 0, not to the value found before, so guards must not be nested.
  ~PadGuard() { PadChar = 0; }
};

// Eight is a least width, not a limit: 7 gets seven blanks, while INT32_MIN keeps all eleven
// characters.
TEST(TextHelpers, NumberTextIsRightAlignedInEight) {
  const struct {
    int32_t N;
    const char* Text;
  } cases[] = {
      {0, "       0"},           {7, "       7"},        {-5, "      -5"},         {12345678, "12345678"},
      {123456789, "123456789"},  {-1234567, "-1234567"}, {-12345678, "-12345678"}, {INT32_MIN, "-2147483648"},
      {INT32_MAX, "2147483647"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.N), c.Text) << c.N;
}

TEST(TextHelpers, RepeatChar) {
  EXPECT_EQ(RepeatChar('-', 0), "");
  EXPECT_EQ(RepeatChar('-', 3), "---");
  EXPECT_EQ(RepeatChar('\xC4', 255), std::string(255, '\xC4'));
  EXPECT_EQ(RepeatChar('x', -1), "");
}

// A number wider than the field loses digits on the left: 345 in two places gives 45.
TEST(TextHelpers, ZeroPadKeepsTheLastDigits) {
  const struct {
    int16_t N;
    int W;
    const char* Text;
  } cases[] = {
      {7, 2, "07"},    {345, 2, "45"},    {100, 2, "00"}, {0, 4, "0000"},
      {12, 4, "0012"}, {9999, 4, "9999"}, {12, 0, ""},    {32767, 6, "032767"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZeroPad(c.N, c.W), c.Text) << c.N << "/" << c.W;
}

TEST(TextHelpers, PadRightGivesExactlyWidthCharacters) {
  {
    PadGuard g(' ');
    EXPECT_EQ(PadRight("AB", 4), "AB  ");
    EXPECT_EQ(PadRight("ABCDEF", 4), "ABCD");
    EXPECT_EQ(PadRight("AB", 0), "");
    EXPECT_EQ(PadRight("", 3), "   ");
    EXPECT_EQ(PadRight("AB", 2), "AB");
  }
  {
    PadGuard g('.');
    EXPECT_EQ(PadRight("Nom", 6), "Nom...");
  }
  EXPECT_EQ(PadRight("AB", 4), std::string("AB\0\0", 4));  // PadChar 0 at start
}

TEST(TextHelpers, TrimRightRemovesOnlyTheTrailingRun) {
  {
    PadGuard g(' ');
    EXPECT_EQ(TrimRight("AB   "), "AB");
    EXPECT_EQ(TrimRight("A B   "), "A B");
    EXPECT_EQ(TrimRight("    "), "");
    EXPECT_EQ(TrimRight(""), "");
    EXPECT_EQ(TrimRight("  AB"), "  AB");
  }
  {
    PadGuard g('.');
    EXPECT_EQ(TrimRight("A.B..."), "A.B");
  }
  // The length is passed because a plain literal would end at the first NUL.
  EXPECT_EQ(TrimRight(std::string("CD\0\0", 4)), "CD");
  EXPECT_EQ(TrimRight("CD  "), "CD  ");
}

TEST(TextHelpers, ReplaceCharReplacesEveryOccurrence) {
  EXPECT_EQ(ReplaceChar(std::string("A\0B\0", 4), '\0', ' '), "A B ");
  EXPECT_EQ(ReplaceChar("AAA", 'A', 'b'), "bbb");
  EXPECT_EQ(ReplaceChar("", 'A', 'b'), "");
  EXPECT_EQ(ReplaceChar("xyz", 'A', 'b'), "xyz");
}

TEST(TextHelpers, UpperCaseTouchesOnlyAToZ) {
  EXPECT_EQ(UpperCase(base::Cp("é1a")), base::Cp("é1A"));
  // The backtick and the brace sit right beside a and z in ASCII, so a range one too wide would
  // change them.
  EXPECT_EQ(UpperCase("abc xyz{}`"), "ABC XYZ{}`");
  EXPECT_EQ(UpperCase(""), "");
}

// Without a separator the first character is still dropped: JEUX gives EUX and a lone X gives
// nothing.
TEST(TextHelpers, FileNameOfPathTakesWhatFollowsTheLastSeparator) {
  const struct {
    const char* Path;
    const char* Name;
  } cases[] = {
      {"C:\\HP\\JEUX", "JEUX"},
      {"C:\\HP\\", ""},
      {"\\JEUX", "JEUX"},
      {"C:", ":"},
      {"A:\\X.ASC", "X.ASC"},
      {"", ""},
      {"X", ""},
      {"JEUX", "EUX"},
      {"C:/HP/JEUX", "JEUX"},
      {"C:\\HP/UTIL", "UTIL"},
      {"/home/ana", "ana"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNameOfPath(c.Path), c.Name) << c.Path;
}

TEST(TextHelpers, CutShortensToTheDeclaredLength) {
  EXPECT_EQ(Cut("ABCDEF", 4), "ABCD");
  EXPECT_EQ(Cut("AB", 4), "AB");
  EXPECT_EQ(Cut("AB", 0), "");
}

}  // namespace
