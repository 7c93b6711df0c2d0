#include "console/terminal/screen.h"

#include <curses.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "console/console.h"
#include "base/cp437.h"
#include "console/terminal/colors.h"

namespace console::term {
namespace {

struct Shown {
  std::array<Cell, kColumns * kMaxRows> Cells{};
  bool Valid = false;
  uint64_t Changes = 0;
  int CursorCol = -1, CursorRow = -1;
  bool CursorOn = false;
  int Cursor = -1;  // last curs_set value
};

struct Palette {
  bool Colour = false;
  int Colours = 8;
  std::array<short, 256> Pair{};  // (fg << 3 | bg) -> pair number, 0 = not yet made
  short NextPair = 1;
};

Shown g_shown;
Palette g_palette;

short PairFor(const TerminalColor& c) {
  int index = c.Fg << 3 | c.Bg;
  if (c.Fg == COLOR_WHITE && c.Bg == COLOR_BLACK) return 0;  // pair 0, set by assume_default_colors
  short& p = g_palette.Pair[index];
  if (p == 0) {
    // Made on first use: the 128 foreground/background pairs of the PC fit
    // in 256 pairs; a terminal with fewer pairs than needed falls back to
    // plain colours for the rest.
    if (g_palette.NextPair >= COLOR_PAIRS) return 0;
    p = g_palette.NextPair++;
    init_pair(p, static_cast<short>(c.Fg), static_cast<short>(c.Bg));
  }
  return p;
}

void Style(uint8_t attr, attr_t& a, short& pair) {
  a = A_NORMAL;
  pair = 0;
  if (!g_palette.Colour) {  // monochrome: intensity as bold, a lit background as reverse
    if (attr & 0x08) a |= A_BOLD;
    if (attr & 0x70) a |= A_REVERSE;
    if (attr & 0x80) a |= A_BLINK;
    return;
  }
  TerminalColor c = AttrToTerminalColor(attr, g_palette.Colours);
  if (c.Bold) a |= A_BOLD;
  if (c.Blink) a |= A_BLINK;
  pair = PairFor(c);
}

void DrawCell(int col, int row, Cell cell) {
  attr_t a;
  short pair;
  Style(cell.Attr, a, pair);
  wchar_t text[2] = {static_cast<wchar_t>(base::Cp437ToUnicode(cell.Ch)), 0};
  cchar_t cc;
  setcchar(&cc, text, a, pair, nullptr);
  mvadd_wch(row, col, &cc);
}

void SetCursor(int visibility) {
  if (g_shown.Cursor == visibility) return;
  g_shown.Cursor = visibility;
  // A block cursor where the terminal has one ("very visible"), else the normal one.
  if (visibility == 2 && curs_set(2) != ERR) return;
  curs_set(visibility == 0 ? 0 : 1);
}

// On a terminal smaller than the screen the program uses, the part that fits
// is drawn and the last line says what size is needed.
void DrawSizeNotice(int rows) {
  wchar_t text[64];
  std::swprintf(text, 64, L" Terminal trop petit : %d x %d n\u00e9cessaire ", kColumns, rows);
  attrset(A_REVERSE);
  move(LINES - 1, 0);
  clrtoeol();
  mvaddnwstr(LINES - 1, 0, text, COLS);
  attrset(A_NORMAL);
}

}  // namespace

void InitColors() {
  g_palette = Palette{};
  if (!has_colors() || start_color() == ERR) return;
  g_palette.Colour = true;
  g_palette.Colours = COLORS;
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
}

void Invalidate() {
  g_shown.Valid = false;
  erase();
}

void Draw() {
  const TextState& t = Text();
  const int rows = ScreenRows();
  const bool cursorOn = CursorVisible();
  const uint64_t changes = ChangeCounter();
  if (g_shown.Valid && changes == g_shown.Changes && t.CursorCol == g_shown.CursorCol &&
      t.CursorRow == g_shown.CursorRow && cursorOn == g_shown.CursorOn)
    return;
  const bool small = LINES < rows || COLS < kColumns;
  const int shownRows = small ? std::min(rows, LINES - 1) : rows;
  const int shownCols = std::min(COLS, kColumns);
  for (int r = 0; r < shownRows; ++r)
    for (int c = 0; c < shownCols; ++c) {
      Cell cell = GetCell(c, r);
      Cell& old = g_shown.Cells[r * kColumns + c];
      if (g_shown.Valid && old == cell) continue;
      old = cell;
      DrawCell(c, r, cell);
    }
  if (small) DrawSizeNotice(rows);
  const bool cursorFits = t.CursorRow < shownRows && t.CursorCol < shownCols;
  SetCursor(cursorOn && cursorFits ? 2 : 0);
  if (cursorFits) move(t.CursorRow, t.CursorCol);
  g_shown.Valid = true;
  g_shown.Changes = changes;
  g_shown.CursorCol = t.CursorCol;
  g_shown.CursorRow = t.CursorRow;
  g_shown.CursorOn = cursorOn;
  refresh();
}

}  // namespace console::term
