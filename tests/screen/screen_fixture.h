// Shared set-up of the toolkit tests: a fresh headless console and closed
// window slots, and whole-screen snapshots to compare.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless/headless.h"
#include "screen/settings.h"
#include "screen/window.h"

struct ScreenSnapshot {
  std::vector<console::Cell> Cells;
  console::TextState Text;
  bool CursorVisible = true;
  bool operator==(const ScreenSnapshot& o) const {
    return Cells == o.Cells && Text.Left == o.Text.Left && Text.Top == o.Text.Top && Text.Right == o.Text.Right &&
           Text.Bottom == o.Text.Bottom && Text.Attr == o.Text.Attr && Text.CursorCol == o.Text.CursorCol &&
           Text.CursorRow == o.Text.CursorRow && CursorVisible == o.CursorVisible;
  }
};

inline ScreenSnapshot TakeSnapshot() {
  ScreenSnapshot s;
  for (int r = 0; r < console::kMaxRows; ++r)
    for (int c = 0; c < console::kColumns; ++c) s.Cells.push_back(console::GetCell(c, r));
  s.Text = console::Text();
  s.CursorVisible = console::CursorVisible();
  return s;
}

// The screen positions (1-based column, row) where two snapshots differ.
inline std::vector<std::pair<int, int>> Differences(const ScreenSnapshot& a, const ScreenSnapshot& b) {
  std::vector<std::pair<int, int>> out;
  for (size_t i = 0; i < a.Cells.size(); ++i)
    if (!(a.Cells[i] == b.Cells[i]))
      out.emplace_back(static_cast<int>(i % console::kColumns) + 1, static_cast<int>(i / console::kColumns) + 1);
  return out;
}

// Every cell different, so a misplaced restore shows.
inline void FillPattern() {
  for (int r = 0; r < console::ScreenRows(); ++r)
    for (int c = 0; c < console::kColumns; ++c)
      console::PutCell(
          c, r, console::Cell{static_cast<uint8_t>('!' + (r * 7 + c) % 90), static_cast<uint8_t>((r * 13 + c) % 256)});
}

// The three permanent windows as start-up opens them (information panel,
// folder list, work area, the work area current); the caller has set the
// attribute of slot 1.
inline void OpenMainScreenWindows(uint8_t lines) {
  OpenWindow(kInfoSlot, 27, 2, 60, 8, "\x11 Renseignements \x10", 6, 0x1F, 0x17);
  console::ClrScr();
  console::SetAttr(0x47);
  OpenWindow(kListSlot, 1, 1, 25, lines, "\x11 Catalogue HP/48 \x10", 5, 0x2E, 0x47);
  console::ClrScr();
  console::SetAttr(0x2E);
  OpenWindow(kWorkSlot, 27, 10, 79, static_cast<uint8_t>(lines - 1), "\x11 HP48 VORLANE \x10", 0, 0x1F, 0x17);
  console::ClrScr();
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { Install(25); }
  void Install(int lines) {
    hc_ = &console::headless::Install(lines);
    ResetWindows();
    ResetAppSettings();
    AppSettings.ScreenLines = static_cast<uint8_t>(lines);
  }
  void TearDown() override { ResetWindows(); }
  console::headless::HeadlessConsole& hc() { return *hc_; }

 private:
  console::headless::HeadlessConsole* hc_ = nullptr;
};
