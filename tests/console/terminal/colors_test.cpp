#include "console/terminal/colors.h"

#include <gtest/gtest.h>

using console::AttrToTerminalColor;
using console::PcToAnsiColor;
using console::TerminalColor;

TEST(TerminalColors, PcColourNumbersBecomeAnsiNumbers) {
  const int want[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(PcToAnsiColor(pc), want[pc]) << pc;
}

TEST(TerminalColors, AttributesOnSixteenAndEightColourTerminals) {
  struct Case {
    uint8_t Attr;
    int Colours;
    TerminalColor Want;
  } cases[] = {
      {0x4E, 16, {11, 1, false, false}},                                    // yellow on red
      {0x2E, 256, {11, 2, false, false}},                                   // yellow on green
      {0x17, 16, {7, 4, false, false}},                                     // light grey on blue
      {0xCF, 16, {15, 1, false, true}},                                     // blinking bright white on red
      {0x4E, 8, {3, 1, true, false}},                                       // bright as bold
      {0x1B, 8, {6, 4, true, false}},                                       // light cyan on blue
      {0x07, 8, {7, 0, false, false}},    {0xF0, 16, {0, 7, false, true}},  // bit 7 blinks, background stays 0-7
  };
  for (const Case& c : cases)
    EXPECT_EQ(AttrToTerminalColor(c.Attr, c.Colours), c.Want)
        << std::hex << int(c.Attr) << " " << std::dec << c.Colours;
}
