#include "console/console.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <mutex>

#include "console/coarse_clock.h"

namespace console {
namespace {

struct Screen {
  std::array<Cell, kColumns * kMaxRows> Cells{};
  int Rows = 25;
  TextState Text;
  uint8_t CursorStart = 0, CursorEnd = 8;
};

Screen g_screen;
// Read by every thread that asks for keys, cleared by the exit path of the
// signal thread.
std::atomic<Backend*> g_backend{nullptr};
std::atomic<uint64_t> g_changes{0};
// Every cell written asks for the time: the coarse clock.
std::chrono::nanoseconds g_lastFlush{};

void Changed() {
  g_changes.fetch_add(1, std::memory_order_relaxed);
  // Batching: while the program works, the backend sees the screen at most
  // every 16 ms; waits flush at once.
  Backend* b = g_backend;
  if (!b) return;
  auto now = CoarseNow();
  if (now - g_lastFlush >= std::chrono::milliseconds(16)) {
    g_lastFlush = now;
    b->Present();
  }
}

// The window layer sets the bounds directly, and a frame drawn on a window
// too small for it can leave them crossed or wrapped: text output never
// touches a cell outside the screen, whatever they hold.
void Set(int col, int row, Cell cell) {
  if (col >= 0 && col < kColumns && row >= 0 && row < g_screen.Rows) g_screen.Cells[row * kColumns + col] = cell;
}
Cell At(int col, int row) {
  if (col >= 0 && col < kColumns && row >= 0 && row < g_screen.Rows) return g_screen.Cells[row * kColumns + col];
  return Cell{' ', 0x07};
}

int WinWidth() { return g_screen.Text.Right - g_screen.Text.Left + 1; }
int WinHeight() { return g_screen.Text.Bottom - g_screen.Text.Top + 1; }

// A row at a time where the window lies on the screen (a listing scrolls
// once a line); a window partly off it goes cell by cell.
void ScrollUp(int fromRow) {
  TextState& t = g_screen.Text;
  if (t.Left <= t.Right && t.Right < kColumns && fromRow >= 0 && t.Bottom < g_screen.Rows) {
    const int width = t.Right - t.Left + 1;
    for (int r = fromRow; r < t.Bottom; ++r) {
      const Cell* below = &g_screen.Cells[(r + 1) * kColumns + t.Left];
      std::copy(below, below + width, &g_screen.Cells[r * kColumns + t.Left]);
    }
  } else {
    for (int r = fromRow; r < t.Bottom; ++r)
      for (int c = t.Left; c <= t.Right; ++c) Set(c, r, At(c, r + 1));
  }
  for (int c = t.Left; c <= t.Right; ++c) Set(c, t.Bottom, Cell{' ', t.Attr});
  Changed();
}

void NewLine() {
  TextState& t = g_screen.Text;
  t.CursorCol = t.Left;
  if (t.CursorRow >= t.Bottom)
    ScrollUp(t.Top);
  else
    ++t.CursorRow;
}

}  // namespace

int ScreenRows() { return g_screen.Rows; }

Cell GetCell(int col, int row) {
  if (col < 0 || col >= kColumns || row < 0 || row >= g_screen.Rows) return Cell{' ', 0x07};
  return g_screen.Cells[row * kColumns + col];
}

void PutCell(int col, int row, Cell cell) {
  if (col < 0 || col >= kColumns || row < 0 || row >= g_screen.Rows) return;
  g_screen.Cells[row * kColumns + col] = cell;
  Changed();
}

void PutCells(int col, int row, const Cell* cells, int count) {
  if (row < 0 || row >= g_screen.Rows || col < 0 || col >= kColumns || count <= 0) return;
  count = std::min(count, kColumns - col);
  std::copy(cells, cells + count, &g_screen.Cells[row * kColumns + col]);
  Changed();
}

void ReadCells(int col, int row, Cell* cells, int count) {
  // A run inside the screen is one copy (a window's save reads the screen
  // it covers at each opening); the rest cell by cell, blanks off it.
  if (row >= 0 && row < g_screen.Rows && col >= 0 && count > 0 && col + count <= kColumns) {
    const Cell* from = &g_screen.Cells[row * kColumns + col];
    std::copy(from, from + count, cells);
    return;
  }
  for (int i = 0; i < count; ++i) cells[i] = GetCell(col + i, row);
}

void SetTextMode(int lines) {
  g_screen.Rows = lines == 25 ? 25 : 50;
  g_screen.Text.Left = 0;
  g_screen.Text.Top = 0;
  g_screen.Text.Right = kColumns - 1;
  g_screen.Text.Bottom = static_cast<uint8_t>(g_screen.Rows - 1);
  g_screen.Cells.fill(Cell{' ', 0x07});
  g_screen.Text.CursorCol = 0;
  g_screen.Text.CursorRow = 0;
  if (Backend* b = g_backend) b->ModeChanged(g_screen.Rows);
  Changed();
}

TextState& Text() { return g_screen.Text; }

void SetWindow(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > kColumns || y2 > g_screen.Rows || x1 > x2 || y1 > y2) return;
  TextState& t = g_screen.Text;
  t.Left = static_cast<uint8_t>(x1 - 1);
  t.Top = static_cast<uint8_t>(y1 - 1);
  t.Right = static_cast<uint8_t>(x2 - 1);
  t.Bottom = static_cast<uint8_t>(y2 - 1);
  t.CursorCol = t.Left;
  t.CursorRow = t.Top;
}

void GotoXY(int x, int y) {
  if (x < 1 || y < 1 || x > WinWidth() || y > WinHeight()) return;
  g_screen.Text.CursorCol = g_screen.Text.Left + x - 1;
  g_screen.Text.CursorRow = g_screen.Text.Top + y - 1;
}

int WhereX() { return g_screen.Text.CursorCol - g_screen.Text.Left + 1; }
int WhereY() { return g_screen.Text.CursorRow - g_screen.Text.Top + 1; }
void SetAttr(uint8_t attr) { g_screen.Text.Attr = attr; }
uint8_t Attr() { return g_screen.Text.Attr; }

void TextColor(int color) {
  uint8_t& a = g_screen.Text.Attr;
  int fg = color > 15 ? (0x80 | (color % 16)) : color;
  a = static_cast<uint8_t>((a & 0x70) | fg);
}

void TextBackground(int color) {
  uint8_t& a = g_screen.Text.Attr;
  a = static_cast<uint8_t>((a & 0x8F) | ((color & 7) << 4));
}

void LowVideo() { g_screen.Text.Attr &= static_cast<uint8_t>(~0x08); }

void WriteChar(uint8_t ch) {
  TextState& t = g_screen.Text;
  switch (ch) {
    case 13: t.CursorCol = t.Left; return;
    case 10:
      if (t.CursorRow >= t.Bottom)
        ScrollUp(t.Top);
      else
        ++t.CursorRow;
      return;
    case 7: Beep(800, 100); return;
    case 8:
      if (t.CursorCol > t.Left) --t.CursorCol;
      return;
    default: break;
  }
  Set(t.CursorCol, t.CursorRow, Cell{ch, t.Attr});
  Changed();
  if (t.CursorCol >= t.Right)
    NewLine();
  else
    ++t.CursorCol;
}

void Write(std::string_view cp437) {
  for (char c : cp437) WriteChar(static_cast<uint8_t>(c));
}

void WriteLn(std::string_view cp437) {
  Write(cp437);
  NewLine();
}

void ClrScr() {
  TextState& t = g_screen.Text;
  for (int r = t.Top; r <= t.Bottom; ++r)
    for (int c = t.Left; c <= t.Right; ++c) Set(c, r, Cell{' ', t.Attr});
  t.CursorCol = t.Left;
  t.CursorRow = t.Top;
  Changed();
}

void ClrEol() {
  TextState& t = g_screen.Text;
  for (int c = t.CursorCol; c <= t.Right; ++c) Set(c, t.CursorRow, Cell{' ', t.Attr});
  Changed();
}

void InsLine() {
  TextState& t = g_screen.Text;
  for (int r = t.Bottom; r > t.CursorRow; --r)
    for (int c = t.Left; c <= t.Right; ++c) Set(c, r, At(c, r - 1));
  for (int c = t.Left; c <= t.Right; ++c) Set(c, t.CursorRow, Cell{' ', t.Attr});
  Changed();
}

void DelLine() { ScrollUp(g_screen.Text.CursorRow); }

std::string ReadLine(int maxLen) {
  std::string line;
  for (;;) {
    uint8_t ch = ReadKey();
    if (ch == 0) {
      ReadKey();  // extended keys do not edit the line
      continue;
    }
    if (ch == 13) break;
    if (ch == 8) {
      if (!line.empty()) {
        line.pop_back();
        WriteChar(8);
        WriteChar(' ');
        WriteChar(8);
      }
      continue;
    }
    if (ch < 32 || static_cast<int>(line.size()) >= maxLen) continue;
    line += static_cast<char>(ch);
    WriteChar(ch);
  }
  WriteChar(13);
  WriteChar(10);
  return line;
}

void SetCursorShape(uint8_t start, uint8_t end) {
  g_screen.CursorStart = start;
  g_screen.CursorEnd = end;
  Changed();
}

bool CursorVisible() { return g_screen.CursorStart <= g_screen.CursorEnd; }

void Sound(int hz) {
  if (Backend* b = g_backend) b->Tone(hz);
}

void NoSound() {
  if (Backend* b = g_backend) b->Tone(0);
}

void Delay(int ms) {
  Backend* b = g_backend;
  if (!b) return;
  Flush();
  b->Sleep(ms);
}

void Beep(int hz, int ms) {
  if (Backend* b = g_backend) b->Bell();
  Sound(hz);
  Delay(ms);
  NoSound();
}

void Click(int hz, int ms) {
  Sound(hz);
  Delay(ms);
  NoSound();
}

TimeOfDay GetTime() {
  Backend* b = g_backend;
  return b ? b->Now() : TimeOfDay{};
}

void Flush() {
  Backend* b = g_backend;
  if (!b) return;
  g_lastFlush = CoarseNow();
  b->Present();
}

void Idle(int ms) {
  Backend* b = g_backend;
  if (!b) return;
  Flush();
  b->PollInput(ms, false);
}

short Backend::PollInputOr(int fd, int timeoutMs) {
  const int step = timeoutMs < 0 ? 10 : std::min(timeoutMs, 10);
  pollfd p{fd, POLLIN, 0};
  short events = poll(&p, 1, step) > 0 ? p.revents : 0;
  PollInput(0, false);
  return events;
}

short WaitForKeyOr(int fd, int timeoutMs) {
  Backend* b = g_backend;
  if (!b) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, timeoutMs) > 0 ? p.revents : 0;
  }
  Flush();
  return b->PollInputOr(fd, timeoutMs);
}

void SetBackend(Backend* backend) { g_backend = backend; }
Backend* CurrentBackend() { return g_backend; }
uint64_t ChangeCounter() { return g_changes.load(std::memory_order_relaxed); }

void ResetKeyboard();  // keyboard.cpp

void ResetConsole() {
  g_screen = Screen{};
  g_screen.Cells.fill(Cell{' ', 0x07});
  ResetKeyboard();
  g_changes.fetch_add(1);
}

}  // namespace console
