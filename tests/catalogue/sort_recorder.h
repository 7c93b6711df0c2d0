// A headless console for the sort tests that keeps the screen as it stood at
// every wait for a key, and can press Escape at the n-th look at the
// keyboard made while the program works (the sort looks once per exchange).
#pragma once
#include <array>
#include <vector>

#include "console/console.h"
#include "console/headless/headless.h"

namespace statsfix {

struct Screenshot {
  std::array<console::Cell, console::kColumns * console::kMaxRows> Cells{};
  console::Cell At(int x, int y) const { return Cells[(y - 1) * console::kColumns + (x - 1)]; }
};

class RecordingConsole : public console::headless::HeadlessConsole {
 public:
  int EscapeAtLook = 0;  // 0: never
  int KeysAtLook = 0;    // KeysToPush arrive at this look (0: never)
  std::vector<uint16_t> KeysToPush;
  int Looks = 0;
  std::vector<Screenshot> Waits;

  // Puts this console in place of the installed one (same screen).
  void Install() { console::SetBackend(this); }

  void PollInput(int timeoutMs, bool blocking) override {
    if (blocking) {
      Screenshot s;
      for (int y = 0; y < console::ScreenRows(); ++y)
        for (int x = 0; x < console::kColumns; ++x) s.Cells[y * console::kColumns + x] = console::GetCell(x, y);
      Waits.push_back(s);
    } else if (timeoutMs == 0) {
      ++Looks;
      if (Looks == EscapeAtLook) console::PushKey(0x011B);
      if (Looks == KeysAtLook)
        for (uint16_t w : KeysToPush) console::PushKey(w);
    }
    HeadlessConsole::PollInput(timeoutMs, blocking);
  }
};

}  // namespace statsfix
