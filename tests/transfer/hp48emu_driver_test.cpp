// The emulated calculator's driver types a command line in pieces, each
// checked on the calculator's edit line: a piece that ends inside a
// delimiter pair, or one that starts with an operator key (which runs the
// line instead of typing a character), breaks the line typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/hp48_calculator.h"

namespace {

TEST(Hp48EmuDriver, CommandLinesAreTypedInPiecesThatKeepDelimitersWhole) {
  const struct {
    const char* Line;
    std::vector<std::string> Pieces;
  } cases[] = {
      {"'KV' SEND", {"'KV' SEND"}},
      // A matrix opens a bracket inside a bracket.
      {"CLEAR [[ 1 2.5 ][ 3 .001 ]] 'M' STO 'M' RCL", {"CLEAR [[ 1 2.5 ][ 3 .001 ]] ", "'M' STO 'M' ", "RCL"}},
      {"{ 1.5 \"A\" (2,3) 'X' } 'L' STO", {"{ 1.5 \"A\" (2,3) 'X' } ", "'L' STO"}},
      // A bracket inside a string is a character.
      {"\"AB [ CD EF GH\" 'S' STO", {"\"AB [ CD EF GH\" ", "'S' STO"}},
      {"\"AB\" 1 13 START DUP + NEXT 'S' STO", {"\"AB\" 1 13 START ", "DUP + NEXT 'S' ", "STO"}},
      {"\xc2\xab 1 2 + DUP 'X' STO \xc2\xbb 'P' STO", {"\xc2\xab 1 2 + DUP 'X' STO \xc2\xbb ", "'P' STO"}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> pieces = EmulatedCalculator::Pieces(c.Line);
    EXPECT_EQ(pieces, c.Pieces) << c.Line;
    std::string joined;
    for (const std::string& p : pieces) joined += p;
    EXPECT_EQ(joined, c.Line);
  }
}

}  // namespace
