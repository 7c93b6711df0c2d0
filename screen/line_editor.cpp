/*
 * Edits a command line in a field that scrolls sideways. EditLine works on its own Line copy and
 * loops: Draw adjusts the visible part and paints it, then one key goes to ExtendedKey or
 * CharacterKey, which only change the Line and leave painting to the next Draw. The caller's text
 * and the history change only on Enter.
 */
#include "screen/line_editor.h"

#include <algorithm>

#include "console/console.h"
#include "screen/field_editor.h"

namespace {

constexpr uint8_t kEnter = 13, kEscape = 27, kBackspace = 8;

struct Line {
  int X, Y, Width;
  std::string Text;
  size_t Cursor = 0;  // characters left of the cursor
  size_t First = 0;   // the first character the field shows
};

// The field from First, padded; the cursor kept inside it.
void Draw(Line& l) {
  const auto width = static_cast<size_t>(l.Width);
  if (l.Cursor < l.First) l.First = l.Cursor;
  // Scrolls just enough to show the cursor in the last column: with width 10 and Cursor 10, First
  // goes from 0 to 1, leaving a blank cell for the next character.
  if (l.Cursor >= l.First + width) l.First = l.Cursor - width + 1;
  std::string shown = l.First < l.Text.size() ? l.Text.substr(l.First, width) : std::string();
  shown.resize(width, ' ');
  console::GotoXY(l.X, l.Y);
  console::Write(shown);
  console::GotoXY(l.X + static_cast<int>(l.Cursor - l.First), l.Y);
}

void Recall(Line& l, const std::string& text) {
  l.Text = text;
  l.Cursor = text.size();
  l.First = 0;
}

// An extended key: moves, deletion, the history.
void ExtendedKey(Line& l, uint8_t scan, const LineHistory& history, size_t& recalled) {
  namespace k = console::key;
  switch (scan) {
    case k::Left: l.Cursor -= l.Cursor > 0 ? 1 : 0; break;
    case k::Right: l.Cursor += l.Cursor < l.Text.size() ? 1 : 0; break;
    case k::Home: l.Cursor = 0; break;
    case k::End: l.Cursor = l.Text.size(); break;
    case k::Delete:
      if (l.Cursor < l.Text.size()) l.Text.erase(l.Cursor, 1);
      break;
    case k::Up:
      // recalled runs from 0 (oldest) to the number of lines (the line being typed), so it is
      // decremented before indexing. Edits to a recalled line stay out of the history until Enter.
      if (recalled > 0) Recall(l, history.Lines[--recalled]);
      break;
    case k::Down:
      if (recalled < history.Lines.size()) {
        ++recalled;
        Recall(l, recalled < history.Lines.size() ? history.Lines[recalled] : std::string());
      }
      break;
    default: break;
  }
}

// A character key other than Enter and Esc.
void CharacterKey(Line& l, uint8_t ch, size_t maxLen) {
  if (ch == kBackspace) {
    if (l.Cursor > 0) l.Text.erase(--l.Cursor, 1);
  } else if (ch < 32 || ch == 127 || l.Text.size() >= maxLen) {
    Beep();
  } else {
    l.Text.insert(l.Cursor++, 1, static_cast<char>(ch));
  }
}

}  // namespace

bool EditLine(int x, int y, int width, size_t maxLen, LineHistory& history, std::string& text) {
  // A width of at least 1 keeps the scrolling sum in Draw from putting First past the cursor.
  Line l{x, y, std::max(1, width), text.substr(0, maxLen)};
  l.Cursor = l.Text.size();
  size_t recalled = history.Lines.size();  // one past the newest: the line being typed
  for (;;) {
    Draw(l);
    uint8_t ch = console::ReadKey();
    if (ch == kEnter) {
      text = l.Text;
      if (!text.empty() && (history.Lines.empty() || history.Lines.back() != text)) history.Lines.push_back(text);
      return true;
    }
    if (ch == kEscape) return false;
    if (ch == 0)
      ExtendedKey(l, console::ReadKey(), history, recalled);
    else
      CharacterKey(l, ch, maxLen);
  }
}
