// A one-line editor for a command line that may be longer than its field:
// the field shows the part of the line around the cursor and scrolls with
// it; Up and Down recall the earlier lines of the run.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The lines entered so far, oldest first.
struct LineHistory {
  std::vector<std::string> Lines;
};

// Edits text (CP437) in a field of width columns at window-relative (x, y),
// at most maxLen characters. Printable keys insert at the cursor; Left,
// Right, Home, End move; Backspace and Del delete; Up and Down step
// through history (Down past the newest gives an empty line). Enter ends
// it (true; a line not empty and not the same as the newest is added to
// history), Esc abandons it (false).
bool EditLine(int x, int y, int width, size_t maxLen, LineHistory& history, std::string& text);
