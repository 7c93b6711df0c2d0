/*
 * Runs one editable field as a loop that acts on a key, then reads the next. ReadFieldKey sorts
 * each key into special or plain; EditField sends special ones to SpecialKey and plain ones to
 * InsertChar or Overwrite, which change FieldEditor.FieldText in place and repaint. A FieldCall
 * holds what lasts for one call, while the text, the last key and the exit flags live in the
 * shared FieldEditor, so a caller sets FieldText before the call and reads the results before the
 * next one.
 */
#include "screen/field_editor.h"

#include "console/console.h"

FieldEditorState FieldEditor;

namespace {

constexpr uint8_t kEnter = 13, kEscape = 27, kBackspace = 8;
constexpr uint8_t kF1 = 59, kF5 = 63, kHome = 71, kEnd = 79, kRight = 77, kLeft = 75, kUp = 72, kDown = 80,
                  kDelete = 83, kInsert = 82;

std::string g_pad(kFieldMaxText, ' ');

std::string Cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// The state of one EditField call.
struct FieldCall {
  int X = 1, Y = 1;
  int MaxLen = 1;
  std::string Label;
  std::string Entry;  // FieldText on entry, cut to MaxLen; F1 brings it back
  int Position = 0;   // characters left of the cursor
  int Column = 1;     // window-relative cursor column
  // Lasts until the next special key, since EditField clears it before SpecialKey runs; typing
  // then overwrites again.
  bool Insert = false;
  // Set by Restart: the next plain character replaces the whole text. Any special key other than
  // F1 drops it and keeps the text.
  bool Replace = false;

  int FieldStart() const { return X + static_cast<int>(Label.size()); }
  int Length() const { return static_cast<int>(FieldEditor.FieldText.size()); }
};

void PlaceCursor(const FieldCall& f) { console::GotoXY(f.Column, f.Y); }

void Redisplay(const FieldCall& f) {
  console::GotoXY(f.FieldStart(), f.Y);
  console::Write(FieldEditor.FieldText);
  // Blanks wipe what a longer text left behind: with MaxLen 10 and "ABC", 3 characters and 7
  // blanks are written.
  int rest = f.MaxLen - f.Length();
  if (rest > 0) console::Write(std::string_view(g_pad).substr(0, rest));
  PlaceCursor(f);
}

void Restart(FieldCall& f) {
  console::GotoXY(f.X, f.Y);
  console::Write(f.Label);
  f.Column = f.FieldStart();
  f.Position = 0;
  FieldEditor.FieldText = f.Entry;
  Redisplay(f);
  f.Replace = true;
}

void Home(FieldCall& f) {
  f.Position = 0;
  f.Column = f.FieldStart();
  PlaceCursor(f);
}

void SpecialKey(FieldCall& f, uint8_t code) {
  std::string& text = FieldEditor.FieldText;
  switch (code) {
    case kF1: Restart(f); break;
    case kF5:
      text.clear();
      Home(f);
      Redisplay(f);
      break;
    case kHome: Home(f); break;
    case kEnd:
      f.Position = f.Length();
      f.Column = f.FieldStart() + f.Position;
      PlaceCursor(f);
      break;
    case kRight:
      if (f.Position < f.MaxLen && f.Position < f.Length()) {
        ++f.Position;
        ++f.Column;
        PlaceCursor(f);
      } else {
        Beep();
      }
      break;
    case kLeft:
      if (f.Position > 0) {
        --f.Position;
        --f.Column;
        PlaceCursor(f);
      } else {
        Beep();
      }
      break;
    case kBackspace:
      if (f.Position >= 1) {
        text.erase(static_cast<size_t>(f.Position - 1), 1);
        --f.Position;
        --f.Column;
        Redisplay(f);
      } else {
        Beep();
      }
      break;
    case kDelete:
      if (f.Position + 1 <= f.Length()) {
        text.erase(static_cast<size_t>(f.Position), 1);
        Redisplay(f);
      } else {
        Beep();
      }
      break;
    case kInsert: f.Insert = true; break;
    default: break;
  }
}

// Position never passes the text's length, so a character replaces one or extends the text by
// exactly one: on "ABC" with Position 1, X gives "AXC".
void Overwrite(FieldCall& f, uint8_t c) {
  std::string& text = FieldEditor.FieldText;
  if (f.Position >= f.MaxLen) {
    Beep();
    return;
  }
  ++f.Position;
  ++f.Column;
  if (f.Replace) text.clear();
  if (f.Length() < f.Position)
    text += static_cast<char>(c);
  else
    text[static_cast<size_t>(f.Position - 1)] = static_cast<char>(c);
  // The replaced text may have been longer, so the whole field is repainted; otherwise one cell is
  // enough.
  if (f.Replace) {
    Redisplay(f);
    f.Replace = false;
  } else {
    console::WriteChar(c);
    PlaceCursor(f);
  }
}

void InsertChar(FieldCall& f, uint8_t c) {
  if (f.Length() >= f.MaxLen) {
    Beep();
    return;
  }
  ++f.Position;
  FieldEditor.FieldText.insert(static_cast<size_t>(f.Position - 1), 1, static_cast<char>(c));
  ++f.Column;
  Redisplay(f);
}

void ReadFieldKey() {
  FieldEditorState& s = FieldEditor;
  uint8_t ch = console::ReadKey();
  if (ch == 0) {
    s.FieldKey = console::ReadKey();
    s.KeyIsSpecial = true;
  } else {
    s.FieldKey = ch;
    s.KeyIsSpecial = ch == kBackspace || ch == kEnter || ch == kEscape;
  }
  // Plain characters share numbers with scan codes (H is 72, as is kUp), so they must stop here or
  // typing H would leave the field.
  if (!s.KeyIsSpecial) return;
  s.FieldLeft = s.FieldKey == kEscape || s.FieldKey == kUp || s.FieldKey == kDown;
  if (s.FieldKey == kUp) s.FieldLeftUp = true;
  if (s.FieldKey == kDown) s.FieldLeftDown = true;
}

void FinalDisplay(const FieldCall& f) {
  console::GotoXY(f.FieldStart(), f.Y);
  // Keeps the background bits and makes the foreground bright white: 0x1E becomes 0x1F.
  console::SetAttr(static_cast<uint8_t>((console::Attr() & 0x70) | 0x0F));
  console::Write(Cut(FieldEditor.FieldText + g_pad, static_cast<size_t>(f.MaxLen)));
  console::LowVideo();
}

}  // namespace

void Beep() { console::Beep(3000, 1); }

void ResetFieldEditor() {
  FieldEditor.FieldText.clear();
  g_pad.assign(kFieldMaxText, ' ');
  console::LowVideo();
  FieldEditor.FieldLeftUp = false;
  FieldEditor.FieldLeftDown = false;
}

void EditField(int x, int y, int maxLen, const std::string& label) {
  FieldEditorState& s = FieldEditor;
  FieldCall f;
  f.X = x;
  f.Y = y;
  f.MaxLen = maxLen < 1 ? 1 : (maxLen > kFieldMaxText ? kFieldMaxText : maxLen);
  f.Label = Cut(label, kFieldMaxText);
  f.Entry = Cut(s.FieldText, static_cast<size_t>(f.MaxLen));
  // A made-up F1 makes the first pass run Restart, which draws the label and loads Entry.
  s.FieldKey = kF1;
  s.KeyIsSpecial = true;
  s.FieldLeft = s.FieldLeftUp = s.FieldLeftDown = false;
  while (!s.FieldLeft) {
    if (s.KeyIsSpecial) {
      f.Insert = false;
      f.Replace = false;
      SpecialKey(f, s.FieldKey);
    } else if (s.FieldKey < 32) {
      Beep();
    } else if (f.Insert) {
      InsertChar(f, s.FieldKey);
    } else {
      Overwrite(f, s.FieldKey);
    }
    ReadFieldKey();
    // Enter leaves FieldLeft false, so it needs its own way out. Escape, Up and Down end the loop
    // instead, without FinalDisplay.
    if (s.FieldKey == kEnter) {
      FinalDisplay(f);
      return;
    }
  }
}
