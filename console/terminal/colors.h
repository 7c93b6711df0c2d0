// How a PC text attribute is shown on a colour terminal. The PC numbers its
// colours I R G B (1 blue, 4 red), ANSI terminals I B G R (1 red, 4 blue), so
// red and blue trade places; intensity stays bit 3.
#pragma once
#include <cstdint>

namespace console {

constexpr int PcToAnsiColor(int pc) {
  constexpr int kSwap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kSwap[pc & 7] + (pc & 8);
}

struct TerminalColor {
  int Fg = 7;          // ANSI colour number, 0-15 (0-7 when Bold carries intensity)
  int Bg = 0;          // ANSI colour number, 0-7
  bool Bold = false;   // bright foreground on a terminal with 8 colours
  bool Blink = false;  // attribute bit 7
  bool operator==(const TerminalColor&) const = default;
};

// colors: the number of colours the terminal has (16 or more gives the
// bright foregrounds as colours 8-15, fewer gives them as bold).
constexpr TerminalColor AttrToTerminalColor(uint8_t attr, int colors) {
  TerminalColor c;
  int fg = attr & 0x0F;
  c.Bg = PcToAnsiColor((attr >> 4) & 7);
  c.Blink = (attr & 0x80) != 0;
  if (colors >= 16) {
    c.Fg = PcToAnsiColor(fg);
  } else {
    c.Fg = PcToAnsiColor(fg & 7);
    c.Bold = (fg & 8) != 0;
  }
  return c;
}

}  // namespace console
