#include <gtest/gtest.h>

#include "console/console.h"
#include "console/headless/headless.h"

using console::headless::HeadlessConsole;

namespace {

// A 10 x 3 window at screen columns 11-20, rows 5-7, inside a screen of dots.
HeadlessConsole& SmallWindow() {
  auto& hc = console::headless::Install(25);
  console::SetAttr(0x07);
  for (int y = 1; y <= 25; ++y) {
    console::GotoXY(1, y);
    for (int x = 1; x <= 80 && !(y == 25 && x == 80); ++x) console::WriteChar('.');
  }
  console::SetWindow(11, 5, 20, 7);
  console::SetAttr(0x1E);
  return hc;
}

}  // namespace

TEST(TextOutput, WritingTheLastCellScrollsTheWindow) {
  auto& hc = SmallWindow();
  console::Write("0123456789abcdefghijABCDEFGHI");
  EXPECT_EQ(console::WhereX(), 10);
  EXPECT_EQ(console::WhereY(), 3);
  console::WriteChar('J');  // the last cell of the last row
  EXPECT_EQ(hc.TextAt(11, 5, 10), "abcdefghij");
  EXPECT_EQ(hc.TextAt(11, 6, 10), "ABCDEFGHIJ");
  EXPECT_EQ(hc.TextAt(11, 7, 10), "          ");
  EXPECT_EQ(hc.AttrAt(11, 7), 0x1E);
  EXPECT_EQ(console::WhereX(), 1);
  EXPECT_EQ(console::WhereY(), 3);
  // Outside the window nothing moved.
  EXPECT_EQ(hc.TextAt(10, 5, 1), ".");
  EXPECT_EQ(hc.TextAt(21, 7, 1), ".");
  EXPECT_EQ(hc.TextAt(11, 4, 10), "..........");
  EXPECT_EQ(hc.TextAt(11, 8, 10), "..........");
}

TEST(TextOutput, LineBreaksAndWrapStayInTheWindow) {
  auto& hc = SmallWindow();
  console::WriteLn("ab");
  console::Write("0123456789XY");
  EXPECT_EQ(hc.TextAt(11, 5, 10), "ab........");  // a line break clears nothing
  EXPECT_EQ(hc.TextAt(11, 6, 10), "0123456789");
  EXPECT_EQ(hc.TextAt(11, 7, 3), "XY.");
  EXPECT_EQ(console::WhereX(), 3);
  EXPECT_EQ(console::WhereY(), 3);
}

TEST(TextOutput, WindowAndCursorMovesOutsideAreIgnored) {
  SmallWindow();
  console::GotoXY(4, 2);
  struct Rect {
    int X1, Y1, X2, Y2;
  } ignored[] = {{0, 1, 10, 10}, {1, 0, 10, 10}, {5, 1, 81, 10}, {1, 1, 80, 26}, {10, 5, 9, 8}, {1, 8, 80, 7}};
  for (const Rect& r : ignored) {
    console::SetWindow(r.X1, r.Y1, r.X2, r.Y2);
    EXPECT_EQ(console::Text().Left, 10) << r.X1 << "," << r.Y1 << "," << r.X2 << "," << r.Y2;
    EXPECT_EQ(console::Text().Bottom, 6);
    EXPECT_EQ(console::WhereX(), 4);
    EXPECT_EQ(console::WhereY(), 2);
  }
  console::GotoXY(11, 1);
  console::GotoXY(1, 4);
  console::GotoXY(0, 1);
  EXPECT_EQ(console::WhereX(), 4);
  EXPECT_EQ(console::WhereY(), 2);
  console::SetWindow(1, 1, 1, 1);  // one cell is a window
  EXPECT_EQ(console::Text().Right, 0);
  EXPECT_EQ(console::WhereX(), 1);
  EXPECT_EQ(console::WhereY(), 1);
}

TEST(TextOutput, ClearToEndOfLineAndRowInsertDelete) {
  auto& hc = SmallWindow();
  console::Write("0123456789abcdefghijABCDEFGHI");
  console::GotoXY(4, 1);
  console::ClrEol();
  EXPECT_EQ(hc.TextAt(10, 5, 12), ".012       .");
  EXPECT_EQ(hc.AttrAt(20, 5), 0x1E);

  console::GotoXY(1, 2);
  console::InsLine();  // "abcd..." moves down, "ABCD..." is lost
  EXPECT_EQ(hc.TextAt(11, 6, 10), "          ");
  EXPECT_EQ(hc.TextAt(11, 7, 10), "abcdefghij");
  EXPECT_EQ(hc.TextAt(10, 6, 1), ".");

  console::GotoXY(1, 1);
  console::DelLine();  // rows move up, an empty row enters at the bottom
  EXPECT_EQ(hc.TextAt(11, 5, 10), "          ");
  EXPECT_EQ(hc.TextAt(11, 6, 10), "abcdefghij");
  EXPECT_EQ(hc.TextAt(11, 7, 10), "          ");
  EXPECT_EQ(hc.TextAt(11, 8, 10), "..........");
}

TEST(TextOutput, TextColourAboveFifteenBlinks) {
  console::headless::Install(25);
  struct Case {
    uint8_t Before;
    int Colour;
    uint8_t After;
  } cases[] = {{0x17, 14, 0x1E}, {0x17, 30, 0x9E}, {0x9E, 4, 0x14}, {0x40, 31, 0xCF}, {0x4E, 16, 0xC0}};
  for (const Case& c : cases) {
    console::SetAttr(c.Before);
    console::TextColor(c.Colour);
    EXPECT_EQ(console::Attr(), c.After) << std::hex << int(c.Before) << " " << std::dec << c.Colour;
  }
  console::SetAttr(0x1E);
  console::LowVideo();
  EXPECT_EQ(console::Attr(), 0x16);
}

// A frame drawn on a window too small for it (a hand-edited "SET LINE 02")
// leaves the bounds crossed or wrapped below zero: text output must stay on
// the screen (the sanitizers catch a write past the cells).
TEST(TextOutput, WrappedWindowBoundsNeverWriteOffTheScreen) {
  auto& hc = console::headless::Install(50);
  console::TextState& t = console::Text();
  t.Left = 200;
  t.Right = 255;
  t.Top = 1;
  t.Bottom = 255;
  t.CursorCol = 250;
  t.CursorRow = 254;
  console::ClrScr();
  console::ClrEol();
  console::InsLine();
  console::DelLine();
  console::Write(std::string(600, 'x'));
  for (int y = 1; y <= 50; ++y) EXPECT_EQ(hc.Row(y), std::string(80, ' ')) << y;
}
