// The cells of the console drawn with ncursesw. Only the cells that changed
// since the last drawing are handed to ncurses, which sends only what the
// terminal does not show yet. Callers hold the terminal's output lock and
// have made the ncurses screen current.
#pragma once
#include <cstdint>

namespace console::term {

void InitColors();
// Draws what changed (everything after Invalidate) and places the cursor,
// then refreshes the terminal. Nothing happens when neither the cells nor
// the cursor changed.
void Draw();
// The terminal shows something else now (new size, new mode): the next Draw
// repaints every cell.
void Invalidate();

}  // namespace console::term
