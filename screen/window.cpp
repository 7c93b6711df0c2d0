/*
 * Keeps overlapping text windows in numbered slots on top of the console's single current window.
 * OpenWindow saves the caller's state and the cells about to be covered, then draws a frame and
 * leaves the console bounds on the interior; CloseWindow undoes this from the same slot.
 * SelectWindow moves between open windows by storing the live state in the slot being left and
 * loading that of the slot being entered. WriteAt, FillAt and DrawButton draw relative to whatever
 * bounds are current, so they depend on the right window being selected.
 */
#include "screen/window.h"

#include <algorithm>
#include <array>

#include "console/console.h"

// Slots count from 1; element 0 is there only so that a slot number can be the index, and
// ValidSlot refuses it.
ScreenWindow WindowSlots[kWindowSlots + 1];
uint8_t CurrentSlot = 1;

// The order within a style is the one DrawFrame reads: top left, top, top right, left side, right
// side, bottom left, bottom, bottom right.
const uint8_t FrameStyles[10][8] = {
    {32, 32, 32, 32, 32, 32, 32, 32},         {42, 42, 42, 42, 42, 42, 42, 42},
    {240, 240, 240, 240, 240, 240, 240, 240}, {4, 4, 4, 4, 4, 4, 4, 4},
    {218, 196, 191, 179, 179, 192, 196, 217}, {201, 205, 187, 186, 186, 200, 205, 188},
    {219, 220, 219, 222, 221, 219, 223, 219}, {176, 176, 176, 176, 176, 176, 176, 176},
    {177, 177, 177, 177, 177, 177, 177, 177}, {178, 178, 178, 178, 178, 178, 178, 178},
};

namespace {

constexpr size_t kMaxTitle = 31;

int WindowWidth() {
  const console::TextState& t = console::Text();
  return t.Right - t.Left + 1;
}

int WindowHeight() {
  const console::TextState& t = console::Text();
  return t.Bottom - t.Top + 1;
}

bool ValidSlot(uint8_t slot) { return slot >= 1 && slot <= kWindowSlots; }

// The clipping shared by WriteAt and FillAt: where a run starting at the
// window-relative (x, y) lands on the screen and how many of its cells stay
// inside the window. False when nothing of it can be written.
bool ClipRun(uint8_t x, uint8_t y, int count, int& col, int& row, int& fit) {
  const console::TextState& t = console::Text();
  if (x == 0 || y == 0 || count <= 0) return false;
  col = t.Left + x - 1;
  row = t.Top + y - 1;
  // The screen positions are single bytes: a sum past 255 never reaches the screen.
  if (col > 255 || row > 255 || col > t.Right || row > t.Bottom) return false;
  // With Left 10, Right 20, x 8 and count 10, the run starts at column 17 and 4 cells fit.
  fit = std::min(count, t.Right - col + 1);
  return true;
}

// Visits each row of the current text window with its first cell's index in
// a row-by-row buffer.
template <typename F>
void ForEachWindowRow(F f) {
  const console::TextState& t = console::Text();
  int width = WindowWidth();
  for (int r = t.Top, i = 0; r <= t.Bottom; ++r, i += width) f(t.Left, r, width, i);
}

}  // namespace

void SaveWindowState(WindowState& state) {
  const console::TextState& t = console::Text();
  state.Left = t.Left;
  state.Top = t.Top;
  state.Right = t.Right;
  state.Bottom = t.Bottom;
  state.CursorX = static_cast<uint8_t>(console::WhereX());
  state.CursorY = static_cast<uint8_t>(console::WhereY());
  state.Attr = t.Attr;
}

void RestoreWindowState(const WindowState& state) {
  console::TextState& t = console::Text();
  t.Left = state.Left;
  t.Top = state.Top;
  t.Right = state.Right;
  t.Bottom = state.Bottom;
  t.Attr = state.Attr;
  // The cursor goes last because its position is relative to the bounds set above.
  console::GotoXY(state.CursorX, state.CursorY);
}

// The reverse of the inset at the end of DrawFrame: from the interior back to the bounds with the
// frame.
void ExpandWindow() {
  console::TextState& t = console::Text();
  --t.Left;
  --t.Top;
  ++t.Right;
  ++t.Bottom;
}

// In bytes, two per cell (80 by 25 gives 4000); the callers here halve it to count cells.
uint16_t WindowAreaSize() { return static_cast<uint16_t>(WindowWidth() * WindowHeight() * 2); }

void SaveWindowArea(std::vector<console::Cell>& buffer) {
  buffer.resize(WindowAreaSize() / 2);
  ForEachWindowRow([&](int col, int row, int width, int i) { console::ReadCells(col, row, &buffer[i], width); });
}

void RestoreWindowArea(const std::vector<console::Cell>& buffer) {
  // A buffer smaller than the current window is ignored whole. The bounds must be those
  // SaveWindowArea ran with, or the rows would land shifted.
  if (buffer.size() < WindowAreaSize() / 2u) return;
  ForEachWindowRow([&](int col, int row, int width, int i) { console::PutCells(col, row, &buffer[i], width); });
}

void FillWindow(uint8_t ch, uint8_t attr) {
  std::vector<console::Cell> line(static_cast<size_t>(WindowWidth()), console::Cell{ch, attr});
  ForEachWindowRow([&](int col, int row, int width, int) { console::PutCells(col, row, line.data(), width); });
}

void WriteAt(uint8_t x, uint8_t y, const std::string& text, uint8_t attr) {
  int col, row, fit;
  if (!ClipRun(x, y, static_cast<int>(text.size()), col, row, fit)) return;
  std::vector<console::Cell> cells(static_cast<size_t>(fit));
  for (int i = 0; i < fit; ++i) cells[i] = console::Cell{static_cast<uint8_t>(text[i]), attr};
  console::PutCells(col, row, cells.data(), fit);
}

void FillAt(uint8_t x, uint8_t y, uint8_t count, uint8_t ch, uint8_t attr) {
  int col, row, fit;
  if (!ClipRun(x, y, count, col, row, fit)) return;
  if (fit == 1) return console::PutCell(col, row, console::Cell{ch, attr});  // a frame's side: no run to copy
  // count is a single byte, so a run never needs more than 255 of these cells.
  std::array<console::Cell, 256> cells;
  std::fill_n(cells.begin(), fit, console::Cell{ch, attr});
  console::PutCells(col, row, cells.data(), fit);
}

void DrawFrame(const std::string& title, uint8_t style, uint8_t titleAttr, uint8_t frameAttr) {
  const uint8_t* c = FrameStyles[style % 10];
  int w = WindowWidth(), h = WindowHeight();
  auto inner = static_cast<uint8_t>(w - 2);
  auto wx = static_cast<uint8_t>(w), hy = static_cast<uint8_t>(h);

  FillAt(1, 1, 1, c[0], frameAttr);
  FillAt(2, 1, inner, c[1], frameAttr);
  FillAt(wx, 1, 1, c[2], frameAttr);

  std::string shown = title.substr(0, std::min<size_t>(title.size(), kMaxTitle));
  shown.resize(std::min<size_t>(shown.size(), static_cast<size_t>(std::max(0, w - 2))));
  // Centred over the top edge already drawn: 8 characters in a window 25 wide start at column (25
  // - 8) / 2 + 1 = 9.
  WriteAt(static_cast<uint8_t>((w - static_cast<int>(shown.size())) / 2 + 1), 1, shown, titleAttr);

  for (int y = 2; y <= h - 1; ++y) {
    FillAt(1, static_cast<uint8_t>(y), 1, c[3], frameAttr);
    FillAt(wx, static_cast<uint8_t>(y), 1, c[4], frameAttr);
  }

  FillAt(1, hy, 1, c[5], frameAttr);
  FillAt(2, hy, inner, c[6], frameAttr);
  FillAt(wx, hy, 1, c[7], frameAttr);

  // From here on, writes and the cursor are confined to the interior, so the frame cannot be
  // overwritten through the window.
  console::TextState& t = console::Text();
  ++t.Left;
  ++t.Top;
  --t.Right;
  --t.Bottom;
}

// A slot must be closed before it is opened again, since its PreviousState and SavedArea are
// replaced here.
void OpenWindow(uint8_t slot, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, const std::string& title, uint8_t style,
                uint8_t titleAttr, uint8_t frameAttr) {
  if (!ValidSlot(slot)) return;
  std::string cut = title.substr(0, std::min(title.size(), kMaxTitle));
  // Open is tested because CurrentSlot may still name a window that has been closed.
  if (ValidSlot(CurrentSlot) && WindowSlots[CurrentSlot].Open) SaveWindowState(WindowSlots[CurrentSlot].OwnState);

  ScreenWindow& w = WindowSlots[slot];
  // Taken before SetWindow, so that CloseWindow can return to the caller's bounds, cursor and
  // colour.
  SaveWindowState(w.PreviousState);
  console::SetWindow(x1, y1, x2, y2);
  SaveWindowState(w.OwnState);
  w.Title = cut;
  w.Style = style;
  w.TitleAttr = titleAttr;
  w.FrameAttr = frameAttr;
  // Must come after SetWindow, which selects the area to save, and before DrawFrame, which paints
  // over it and shrinks the bounds.
  SaveWindowArea(w.SavedArea);
  w.Open = true;
  DrawFrame(cut, style, titleAttr, frameAttr);
  CurrentSlot = slot;
}

void SelectWindow(uint8_t slot, uint8_t redraw) {
  if (!ValidSlot(slot) || !WindowSlots[slot].Open) return;
  if (ValidSlot(CurrentSlot) && WindowSlots[CurrentSlot].Open) SaveWindowState(WindowSlots[CurrentSlot].OwnState);
  const ScreenWindow& w = WindowSlots[slot];
  RestoreWindowState(w.OwnState);
  if (redraw != 0) {
    // OwnState holds the interior, so the bounds are widened for the frame to fall where it was.
    // Only the frame is repainted, not the contents.
    ExpandWindow();
    DrawFrame(w.Title, w.Style, w.TitleAttr, w.FrameAttr);
    RestoreWindowState(w.OwnState);
  }
  CurrentSlot = slot;
}

// Windows that overlap should close in the reverse order of opening, since each puts back the
// cells it found when it opened. CurrentSlot is left naming the emptied slot; ShowError, for one,
// sets it back to its caller's slot itself.
void CloseWindow(uint8_t slot) {
  if (!ValidSlot(slot) || !WindowSlots[slot].Open) return;
  // The bounds must be this window's own before they are widened, or its saved cells would be
  // restored elsewhere.
  if (slot != CurrentSlot) SelectWindow(slot, 0);
  ScreenWindow& w = WindowSlots[slot];
  ExpandWindow();
  RestoreWindowArea(w.SavedArea);
  RestoreWindowState(w.PreviousState);
  // The slot's blocks go back to the heap with the window.
  w = ScreenWindow{};
}

// The character before the first "~" is the hot letter and the "~" itself is not shown: "COM1~"
// gives "COM" and a hot "1", "X~mod" a hot "X" and "mod". With its shadow the button takes one
// column more than the visible text, and a second row.
void DrawButton(const std::string& label, uint8_t x, uint8_t y, uint8_t attr, uint8_t shadowAttr) {
  std::string s = label.substr(0, std::min(label.size(), kMaxTitle));
  size_t tilde = s.find('~');
  std::string before, hot, after;
  if (tilde == std::string::npos) {
    before = s;
  } else if (tilde == 0) {
    // A "~" with nothing before it marks no letter: the rest shows plainly.
    after = s.substr(1);
  } else {
    before = s.substr(0, tilde - 1);
    hot = s.substr(tilde - 1, 1);
    after = s.substr(tilde + 1);
  }
  auto visible = static_cast<uint8_t>(before.size() + hot.size() + after.size());
  // Keeps the background half of the attribute and sets the foreground to 15: 0x4E becomes 0x4F.
  auto hotAttr = static_cast<uint8_t>(attr - attr % 16 + 15);
  auto nb = static_cast<uint8_t>(before.size());
  WriteAt(x, y, before, attr);
  WriteAt(static_cast<uint8_t>(x + nb), y, hot, hotAttr);
  WriteAt(static_cast<uint8_t>(x + nb + hot.size()), y, after, attr);
  FillAt(static_cast<uint8_t>(x + visible), y, 1, 220, shadowAttr);
  // Shifted one column right, so that it ends under the shadow cell beside the label: 7 characters
  // at x = 1 put that cell in column 8 and this run in columns 2 to 8.
  FillAt(static_cast<uint8_t>(x + 1), static_cast<uint8_t>(y + 1), visible, 223, shadowAttr);
}

void ShowCursor() { console::SetCursorShape(0, 8); }
void HideCursor() { console::SetCursorShape(1, 0); }

// Only forgets the windows: the screen cells and the console's bounds stay as they are.
void ResetWindows() {
  for (ScreenWindow& w : WindowSlots) w = ScreenWindow{};
  CurrentSlot = 1;
}
