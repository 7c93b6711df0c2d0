// The one-line field editor of the catalogue forms. One shared set of
// results carries the text in and tells the caller how the field was left;
// the caller moves between fields with FieldLeftUp and FieldLeftDown.
#pragma once
#include <cstdint>
#include <string>

struct FieldEditorState {
  std::string FieldText;      // at most 80 characters: the value in, the result out
  uint8_t FieldKey = 0;       // the last key: its character, or an extended key's scan code
  bool KeyIsSpecial = false;  // extended key, Backspace, Enter or Escape
  bool FieldLeft = false;     // left with Escape, Up or Down
  bool FieldLeftUp = false;
  bool FieldLeftDown = false;
};
// The editor's shared state (a record of its own, since the catalogue
// record layer already uses the name FieldText for its field reader).
extern FieldEditorState FieldEditor;

constexpr int kFieldMaxText = 80;

// Edits one field: label at window-relative (x, y), the field right after it,
// at most maxLen (1 to 80) characters. Enter leaves all three flags off;
// Escape sets FieldLeft; Up and Down also set FieldLeftUp or FieldLeftDown.
// The edited text stays in FieldEditor.FieldText however the field is left.
void EditField(int x, int y, int maxLen, const std::string& label);

// Before a form: empty FieldText, intensity bit of the text attribute off,
// FieldLeftUp and FieldLeftDown cleared.
void ResetFieldEditor();

// The tone of a refused key: 3000 Hz for 1 ms.
void Beep();
