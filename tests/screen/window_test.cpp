/*
 * Checks windows, frames, buttons and clipped writes against the cells and text state of a
 * headless console. ScreenTest gives each test a fresh 25-line screen and closed slots; many tests
 * then fill the screen with a pattern, take a snapshot, act and compare, so a stray write shows as
 * well as a missing one. Two countings meet here: the window bounds in console::Text() start at 0,
 * while At, SetWindow and the cursor position start at 1.
 */
#include "screen/window.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "screen_fixture.h"

namespace {

using console::Cell;

Cell At(int x, int y) { return console::GetCell(x - 1, y - 1); }

// As start-up does, with a text in the work area.
void OpenMainWindows(uint8_t lines) {
  // Leaves slot 3 current, so the text goes into the work area.
  OpenMainScreenWindows(lines);
  console::Write("texte dans la zone de travail");
}

using WindowTest = ScreenTest;

TEST_F(WindowTest, OpeningThreeAndClosingThemGivesEverythingBack) {
  for (int lines : {25, 50}) {
    Install(lines);
    FillPattern();
    // Starts from a partial window with the cursor off its corner, so a close that merely went
    // back to the full screen would fail the comparison at the end.
    console::SetWindow(3, 4, 70, 20);
    console::GotoXY(9, 5);
    console::SetAttr(0x17);
    HideCursor();
    ScreenSnapshot before = TakeSnapshot();

    OpenMainWindows(static_cast<uint8_t>(lines));
    // The main loop moves between the windows; shutdown closes with slot 2 current.
    SelectWindow(1, 0);
    console::Write("info");
    SelectWindow(2, 1);
    console::GotoXY(3, 3);
    // Slot 2 is current here, yet slot 3 is the one to go: CloseWindow takes the slot by number
    // and leaves CurrentSlot at it. The slots close in the reverse order of opening, so slot 1,
    // opened over the starting state, comes last.
    CloseWindow(3);
    EXPECT_EQ(CurrentSlot, 3);
    CloseWindow(2);
    CloseWindow(1);

    ScreenSnapshot after = TakeSnapshot();
    EXPECT_TRUE(Differences(before, after).empty()) << "lines " << lines;
    EXPECT_TRUE(before == after) << "lines " << lines << " window " << int(after.Text.Left) << ","
                                 << int(after.Text.Top) << "-" << int(after.Text.Right) << "," << int(after.Text.Bottom)
                                 << " cursor " << after.Text.CursorCol << "," << after.Text.CursorRow << " attr "
                                 << int(after.Text.Attr) << " shown " << after.CursorVisible;
  }
}

// The frame covers columns 27 to 60 and rows 2 to 8, so the interior is columns 28 to 59 and rows
// 3 to 7, which counted from 0 gives 27, 58, 2 and 6.
TEST_F(WindowTest, OpenWindowMakesTheInteriorCurrentAndKeepsItUncleared) {
  FillPattern();
  Cell inside = At(30, 4);
  console::SetAttr(0x17);
  OpenWindow(1, 27, 2, 60, 8, "T", 4, 0x1F, 0x17);
  const console::TextState& t = console::Text();
  EXPECT_EQ(t.Left, 27);
  EXPECT_EQ(t.Top, 2);
  EXPECT_EQ(t.Right, 58);
  EXPECT_EQ(t.Bottom, 6);
  EXPECT_EQ(t.Attr, 0x17);
  EXPECT_EQ(CurrentSlot, 1);
  EXPECT_EQ(At(30, 4), inside);
  // The area size is the interior in bytes, two to a cell: 320. The saved area counts cells and
  // includes the frame, 34 * 7 = 238, since closing must also put back what the border covered.
  EXPECT_EQ(WindowAreaSize(), 32 * 5 * 2);
  EXPECT_EQ(WindowSlots[1].SavedArea.size(), 34u * 7u);
  EXPECT_EQ(At(27, 2), (Cell{218, 0x17}));
  EXPECT_EQ(At(60, 8), (Cell{217, 0x17}));
  EXPECT_EQ(At(27, 5), (Cell{179, 0x17}));
}

// Window (11,6)-(20,10): Left 10, Top 5, Right 19, Bottom 9 (0-based).
struct ClipCase {
  const char* Name;
  uint8_t X, Y;
  int Count;              // characters of the run
  int Col, Row, Written;  // 1-based screen position of the first cell, cells written (0: none)
};

// A run that starts inside is cut at the right edge: X 9 lands on column 19, which leaves room for
// 2 of 5 characters. A run that starts outside is dropped whole, even from X 0, where its later
// characters would fall inside. The sums past 255 catch byte arithmetic: 250 + 10 would wrap to 4
// and reach the screen.
TEST_F(WindowTest, WriteAtAndFillAtClipToTheWindow) {
  const ClipCase cases[] = {
      {"inside", 1, 1, 3, 11, 6, 3},
      {"cut at the right edge", 9, 2, 5, 19, 7, 2},
      {"last cell", 10, 5, 1, 20, 10, 1},
      {"count zero", 1, 1, 0, 0, 0, 0},
      {"x zero", 0, 1, 3, 0, 0, 0},
      {"y zero", 1, 0, 3, 0, 0, 0},
      {"right of the window", 11, 1, 3, 0, 0, 0},
      {"below the window", 1, 6, 3, 0, 0, 0},
      {"column sum past 255", 250, 1, 3, 0, 0, 0},
      {"row sum past 255", 1, 253, 3, 0, 0, 0},
      {"long fill", 1, 3, 255, 11, 8, 10},
  };
  for (bool fill : {false, true}) {
    for (const ClipCase& c : cases) {
      Install(25);
      FillPattern();
      console::SetWindow(11, 6, 20, 10);
      console::GotoXY(2, 2);
      console::SetAttr(0x31);
      ScreenSnapshot before = TakeSnapshot();
      if (fill)
        FillAt(c.X, c.Y, static_cast<uint8_t>(c.Count), 'Z', 0x4E);
      else
        WriteAt(c.X, c.Y, std::string(static_cast<size_t>(c.Count), 'Z'), 0x4E);
      ScreenSnapshot after = TakeSnapshot();
      // Differences lists cells row by row from the left, so entry i must be the cell i columns
      // after the start of the run.
      auto diff = Differences(before, after);
      ASSERT_EQ(static_cast<int>(diff.size()), c.Written) << c.Name << (fill ? " (FillAt)" : " (WriteAt)");
      for (int i = 0; i < c.Written; ++i) {
        EXPECT_EQ(diff[i], std::make_pair(c.Col + i, c.Row)) << c.Name;
        EXPECT_EQ(At(c.Col + i, c.Row), (Cell{'Z', 0x4E})) << c.Name;
      }
      // Direct writes leave the text output state alone.
      EXPECT_EQ(console::WhereX(), 2) << c.Name;
      EXPECT_EQ(console::WhereY(), 2) << c.Name;
      EXPECT_EQ(console::Attr(), 0x31) << c.Name;
    }
  }
}

TEST_F(WindowTest, WriteAtWritesEachCharacterWithTheAttribute) {
  console::SetWindow(5, 3, 40, 10);
  // Lands on column 5 + 2 - 1 = 6 and row 3 + 3 - 1 = 5. The é must take one cell, code 130, so
  // the ten letters end at column 15.
  WriteAt(2, 3, base::Cp("Répertoire"), 0x1E);
  EXPECT_EQ(hc().TextAt(6, 5, 10), "Répertoire");
  EXPECT_EQ(hc().CharAt(7, 5), 130);
  for (int x = 6; x < 16; ++x) EXPECT_EQ(hc().AttrAt(x, 5), 0x1E);
}

TEST_F(WindowTest, FrameOfHeightTwoHasNoSideRows) {
  FillPattern();
  console::SetWindow(5, 5, 10, 6);
  DrawFrame("", 5, 0x1F, 0x17);
  EXPECT_EQ(hc().TextAt(5, 5, 6), "╔════╗");
  EXPECT_EQ(hc().TextAt(5, 6, 6), "╚════╝");
  // Counted from 0, so this is column 5, row 7, just under the left edge, where a side drawn too
  // far would leave its 186.
  Cell below = console::GetCell(4, 6);
  EXPECT_NE(below.Ch, 186);
  const console::TextState& t = console::Text();
  EXPECT_EQ(t.Left, 5);
  EXPECT_EQ(t.Top, 5);
  EXPECT_EQ(t.Right, 8);
  // One less than Top: the interior has no rows.
  EXPECT_EQ(t.Bottom, 4);
}

// A title may take width - 2 columns, which is 0 here, so TITRE is not drawn and the corners stay.
TEST_F(WindowTest, FrameOfWidthTwoHasOnlyCornersOnTopAndBottom) {
  FillPattern();
  ScreenSnapshot before = TakeSnapshot();
  console::SetWindow(5, 5, 6, 8);
  DrawFrame("TITRE", 4, 0x1F, 0x17);
  EXPECT_EQ(hc().TextAt(5, 5, 2), "┌┐");
  EXPECT_EQ(hc().TextAt(5, 6, 2), "││");
  EXPECT_EQ(hc().TextAt(5, 7, 2), "││");
  EXPECT_EQ(hc().TextAt(5, 8, 2), "└┘");
  // Nothing outside the two columns, and no title.
  for (auto [x, y] : Differences(before, TakeSnapshot())) {
    EXPECT_TRUE(x == 5 || x == 6) << x << "," << y;
    EXPECT_TRUE(y >= 5 && y <= 8) << x << "," << y;
  }
}

TEST_F(WindowTest, SolidBlockFrameUsesItsEightCharacters) {
  console::SetWindow(1, 1, 4, 3);
  DrawFrame("", 6, 0x1F, 0x17);
  EXPECT_EQ(hc().TextAt(1, 1, 4), "█▄▄█");
  EXPECT_EQ(hc().CharAt(1, 2), 222);
  EXPECT_EQ(hc().CharAt(4, 2), 221);
  EXPECT_EQ(hc().TextAt(1, 3, 4), "█▀▀█");
}

struct TitleCase {
  int Width;
  std::string Title;
  std::string Shown;
  int Column;  // window-relative column of the first title character
};

// The title is cut to 31 characters, then to the width less the two corners, and only then
// centred: 40 characters at width 80 give (80 - 31) div 2 + 1 = 25.
TEST_F(WindowTest, TitlesAreCutAndCentred) {
  const TitleCase cases[] = {
      {10, "ABC", "ABC", 4},  // (10-3) div 2 + 1: the odd cell goes right
      {11, "ABC", "ABC", 5},
      {10, "ABCDEFGHIJKL", "ABCDEFGH", 2},                   // cut to width - 2
      {80, std::string(40, 'T'), std::string(31, 'T'), 25},  // cut to 31 first
      {25, "\x11 Catalogue HP/48 \x10", "\x11 Catalogue HP/48 \x10", 4},
  };
  for (const TitleCase& c : cases) {
    Install(25);
    console::SetWindow(1, 1, c.Width, 4);
    DrawFrame(c.Title, 4, 0x4F, 0x17);
    std::string top;
    for (int x = 1; x <= c.Width; ++x) top += static_cast<char>(hc().CharAt(x, 1));
    // The row is compared as raw character codes, since the last title holds the control codes
    // 0x11 and 0x10.
    std::string expected = "\xDA" + std::string(static_cast<size_t>(c.Width - 2), '\xC4') + "\xBF";
    expected.replace(static_cast<size_t>(c.Column - 1), c.Shown.size(), c.Shown);
    EXPECT_EQ(top, expected) << c.Title;
    EXPECT_EQ(hc().AttrAt(c.Column, 1), 0x4F) << c.Title;
    EXPECT_EQ(hc().AttrAt(1, 1), 0x17) << c.Title;
  }
}

TEST_F(WindowTest, EmptyTitleLeavesTheTopBorderWhole) {
  console::SetWindow(1, 1, 12, 3);
  DrawFrame("", 5, 0x4F, 0x17);
  EXPECT_EQ(hc().TextAt(1, 1, 12), "╔══════════╗");
  for (int x = 1; x <= 12; ++x) EXPECT_EQ(hc().AttrAt(x, 1), 0x17);
}

struct ButtonCase {
  std::string Label;
  std::string Shown;
  int HotColumn;  // 0-based index in Shown of the hot letter, -1 without
};

// The "~" makes the character before it hot and is not shown itself. The hot letter keeps
// background 7 of 0x71 and gets foreground 15, hence 0x7F.
TEST_F(WindowTest, ButtonsShowTheHotLetterAndCastAShadow) {
  const ButtonCase cases[] = {
      {"X~mod", "Xmod", 0},         {"COM1~", "COM1", 3}, {"960~0", "9600", 2},
      {" Editer ", " Editer ", -1}, {"~ab", "ab", -1},  // nothing before the "~": no hot letter
  };
  for (const ButtonCase& c : cases) {
    Install(25);
    FillPattern();
    console::SetWindow(11, 6, 60, 12);
    ScreenSnapshot before = TakeSnapshot();
    DrawButton(c.Label, 3, 2, 0x71, 0x08);
    int n = static_cast<int>(c.Shown.size());
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(hc().CharAt(13 + i, 7), static_cast<uint8_t>(c.Shown[i])) << c.Label << " " << i;
      EXPECT_EQ(hc().AttrAt(13 + i, 7), i == c.HotColumn ? 0x7F : 0x71) << c.Label << " " << i;
    }
    // The label starts at column 11 + 3 - 1 = 13, row 7. For Xmod the shadow is a half block at
    // column 17 and four more at columns 14 to 17 of row 8, so 4 + 1 + 4 = 9 cells change.
    EXPECT_EQ(At(13 + n, 7), (Cell{220, 0x08})) << c.Label;
    for (int i = 0; i < n; ++i) EXPECT_EQ(At(14 + i, 8), (Cell{223, 0x08})) << c.Label;
    // Label, half block and the row under it: nothing else.
    EXPECT_EQ(Differences(before, TakeSnapshot()).size(), static_cast<size_t>(2 * n + 1)) << c.Label;
  }
}

TEST_F(WindowTest, SelectWindowWithRedrawPutsTheFrameBackAndNotTheInterior) {
  console::SetAttr(0x47);
  OpenWindow(2, 1, 1, 25, 25, "\x11 Catalogue HP/48 \x10", 5, 0x2E, 0x47);
  console::ClrScr();
  console::GotoXY(4, 7);
  console::SetAttr(0x4A);
  ScreenSnapshot framed = TakeSnapshot();

  // Opening slot 3 must also store the cursor and attribute of slot 2, or the selection below
  // could not bring back (4,7) and 0x4A.
  OpenWindow(3, 10, 5, 40, 20, "", 0, 0x1F, 0x17);  // covers part of slot 2's frame
  console::SetWindow(1, 1, 80, 25);
  FillWindow('#', 0x99);  // and everything else
  console::GotoXY(10, 10);
  SelectWindow(2, 1);

  for (int y = 1; y <= 25; ++y) {
    // Snapshot cells lie row by row, 80 to a row, so (x, y) is entry (y - 1) * 80 + x - 1.
    EXPECT_EQ(At(1, y), framed.Cells[(y - 1) * 80]) << y;
    EXPECT_EQ(At(25, y), framed.Cells[(y - 1) * 80 + 24]) << y;
  }
  for (int x = 1; x <= 25; ++x) {
    EXPECT_EQ(At(x, 1), framed.Cells[x - 1]) << x;
    EXPECT_EQ(At(x, 25), framed.Cells[24 * 80 + x - 1]) << x;
  }
  EXPECT_EQ(At(5, 5), (Cell{'#', 0x99}));  // the interior stays as drawn over
  EXPECT_EQ(CurrentSlot, 2);
  EXPECT_EQ(console::WhereX(), 4);
  EXPECT_EQ(console::WhereY(), 7);
  EXPECT_EQ(console::Attr(), 0x4A);
  EXPECT_EQ(console::Text().Left, 1);
  EXPECT_EQ(console::Text().Bottom, 23);
}

TEST_F(WindowTest, SelectWindowWithoutRedrawOnlyRestoresTheState) {
  OpenWindow(1, 27, 2, 60, 8, "A", 6, 0x1F, 0x17);
  console::GotoXY(5, 3);
  OpenWindow(2, 1, 1, 25, 25, "B", 5, 0x2E, 0x47);
  FillPattern();
  ScreenSnapshot before = TakeSnapshot();
  SelectWindow(1, 0);
  EXPECT_TRUE(Differences(before, TakeSnapshot()).empty());
  EXPECT_EQ(console::Text().Left, 27);
  EXPECT_EQ(console::WhereX(), 5);
  EXPECT_EQ(console::WhereY(), 3);
}

// DrawFrame moves each bound in by one and ExpandWindow moves it out again, so 5 to 20 and 5 to 15
// come back, counted here from 0.
TEST_F(WindowTest, ExpandWindowUndoesTheFrameNarrowing) {
  console::SetWindow(5, 5, 20, 15);
  DrawFrame("x", 1, 0x1F, 0x17);
  ExpandWindow();
  const console::TextState& t = console::Text();
  EXPECT_EQ(t.Left, 4);
  EXPECT_EQ(t.Top, 4);
  EXPECT_EQ(t.Right, 19);
  EXPECT_EQ(t.Bottom, 14);
}

TEST_F(WindowTest, SaveAndRestoreWindowAreaGoRowByRow) {
  FillPattern();
  console::SetWindow(3, 2, 5, 3);
  std::vector<Cell> area;
  SaveWindowArea(area);
  ASSERT_EQ(area.size(), 6u);
  EXPECT_EQ(area[0], At(3, 2));
  EXPECT_EQ(area[2], At(5, 2));
  EXPECT_EQ(area[3], At(3, 3));
  // Overwrites the area so that the restore has something to undo. The cell checked, (4,3), is
  // entry (3 - 2) * 3 + (4 - 3) = 4.
  FillWindow(' ', 0x07);
  EXPECT_EQ(At(4, 3), (Cell{' ', 0x07}));
  RestoreWindowArea(area);
  EXPECT_EQ(At(4, 3), area[4]);
}

TEST_F(WindowTest, CursorShapes) {
  // Hiding comes first so that ShowCursor has a change to make.
  HideCursor();
  EXPECT_FALSE(console::CursorVisible());
  ShowCursor();
  EXPECT_TRUE(console::CursorVisible());
}

}  // namespace
