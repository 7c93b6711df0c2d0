// The shape of the cursor on a terminal. The PC's visible cursor is a
// blinking block (the cursor shape of start line 0, end line 8). Terminals of
// the xterm line take DECSCUSR ("CSI Ps SP q"): 1 asks for a blinking block,
// 0 gives back the shape the terminal's user configured. The Linux console
// has its own block (terminfo cvvis), which the screen asks for whenever the
// cursor is shown, and gives back its default with cnorm.
#pragma once
#include <string>
#include <string_view>

namespace console {

// True when the terminal named term takes DECSCUSR: its description has Ss,
// or it is of a family known to take it.
bool TakesCursorStyle(std::string_view term, bool describedSs);

struct CursorShapeBytes {
  std::string Block;  // sent at start
  std::string User;   // sent on every way out, before the cursor is made normal
};
// Both empty where the terminal has no shape to set.
CursorShapeBytes CursorShapeFor(std::string_view term, bool describedSs);

}  // namespace console
