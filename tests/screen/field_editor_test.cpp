// The one-line field editor driven by scripted keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/headless/headless.h"
#include "screen/field_editor.h"

namespace {

// Runs each test on a fresh 25-line headless console. The editor takes its text from the global
// FieldEditor and leaves text, flags and last key there, so the state is reset before each test.
class FieldEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hc_ = &console::headless::Install(25);
    FieldEditor = FieldEditorState{};
    console::SetAttr(0x1E);
  }
  // Edits text in a field of maxLen at (5, 3) with label "Lbl:" (the field
  // itself from column 9).
  std::string Edit(const std::string& text, int maxLen, const std::string& keys) {
    // Only the text is set here; flags and key keep what the preceding call in the same test left,
    // and EditField has to overwrite them itself.
    FieldEditor.FieldText = text;
    hc_->Keys(keys);
    EditField(5, 3, maxLen, "Lbl:");
    // A key left over would mean that the editor returned before the last scripted key, so each
    // script must end with the key that leaves the field.
    EXPECT_EQ(hc_->KeysLeft(), 0u);
    return FieldEditor.FieldText;
  }
  // Wants both the bell and the 3000 Hz tone. Events pile up over several edits, so a test that
  // edits repeatedly has to clear them first.
  bool Beeped() const {
    auto& e = hc_->Events;
    return hc_->Bells() > 0 && std::find(e.begin(), e.end(), "tone 3000") != e.end();
  }
  console::headless::HeadlessConsole& hc() { return *hc_; }

 private:
  // Not owned: it points at the console Install returned, and is null until SetUp has run.
  console::headless::HeadlessConsole* hc_ = nullptr;
};

// One edit from entry text to result. Keys are separated by spaces; a word that names no key, such
// as AB, is typed letter by letter.
struct EditCase {
  const char* What;
  const char* Text;
  int MaxLen;
  const char* Keys;
  const char* Result;
  bool Beeps;
};

// The first key decides: a character replaces the text, an editing key keeps it. In "Insert X Left
// Y" the X goes in at the start, giving XHELLO, Left steps back onto it and ends insert mode, and
// Y overwrites it: YHELLO. F1 brings back the first-key state along with the text, so a Z typed
// next replaces everything.
const EditCase kCases[] = {
    {"a typed first key replaces the text", "HELLO", 8, "X Enter", "X", false},
    {"a cursor key first keeps the text, typing overwrites", "HELLO", 8, "Right X Enter", "HXLLO", false},
    {"Home then typing overwrites from the start", "HELLO", 8, "End Home AB Enter", "ABLLO", false},
    {"End then typing appends", "HELLO", 8, "End AB Enter", "HELLOAB", false},
    {"Insert inserts", "HELLO", 8, "Right Insert XY Enter", "HXYELLO", false},
    {"a special key ends insert mode", "HELLO", 8, "Insert X Left Y Enter", "YHELLO", false},
    {"Backspace deletes left of the cursor", "HELLO", 8, "End Backspace Enter", "HELL", false},
    {"Delete deletes under the cursor", "HELLO", 8, "Home Delete Enter", "ELLO", false},
    {"F5 empties the field", "HELLO", 8, "F5 Enter", "", false},
    {"F5 then typing", "HELLO", 8, "F5 AB Enter", "AB", false},
    {"F1 restores the entry text", "HELLO", 8, "Home XY Delete F1 Enter", "HELLO", false},
    {"typing after F1 replaces again", "HELLO", 8, "Home XY F1 Z Enter", "Z", false},
    {"accented letters are accepted", "", 8, "Home é Enter", "\x82", false},
    {"an entry text longer than maxLen is cut", "ABCDEFGHIJ", 4, "End Backspace Enter", "ABC", false},
    {"Right at the end beeps", "HELLO", 8, "End Right Enter", "HELLO", true},
    {"Left at the start beeps", "HELLO", 8, "Home Left Enter", "HELLO", true},
    {"Backspace at the start beeps", "HELLO", 8, "Home Backspace Enter", "HELLO", true},
    {"Delete at the end beeps", "HELLO", 8, "End Delete Enter", "HELLO", true},
    {"overwriting at maxLen beeps", "HELLO", 5, "End X Enter", "HELLO", true},
    {"inserting into a full field beeps", "HELLO", 5, "Home Insert X Enter", "HELLO", true},
    {"a control character beeps", "HELLO", 8, "Home Ctrl-A Tab Enter", "HELLO", true},
    {"a control character as first key keeps the text", "HELLO", 8, "Ctrl-A Enter", "HELLO", true},
};

TEST_F(FieldEditorTest, EditsAsTheKeysSay) {
  for (const EditCase& c : kCases) {
    SCOPED_TRACE(c.What);
    // Without this a tone from an earlier case would count as a beep in the cases that expect
    // silence.
    hc().ClearEvents();
    EXPECT_EQ(Edit(c.Text, c.MaxLen, c.Keys), c.Result);
    EXPECT_EQ(Beeped(), c.Beeps);
    EXPECT_FALSE(FieldEditor.FieldLeft);
    EXPECT_EQ(FieldEditor.FieldKey, 13);
  }
}

// The search wants the four events directly one after another, so the closing "tone 0" that
// silences the speaker must follow the 1 ms sleep at once.
TEST_F(FieldEditorTest, RefusedKeyToneIs3000HzFor1ms) {
  Edit("AB", 8, "Home Left Enter");
  std::vector<std::string> tone = {"bell", "tone 3000", "sleep 1", "tone 0"};
  EXPECT_TRUE(std::search(hc().Events.begin(), hc().Events.end(), tone.begin(), tone.end()) != hc().Events.end());
}

TEST_F(FieldEditorTest, LeavingKeysSetTheFlagsAndKeepTheEdits) {
  struct Leave {
    const char* Key;
    uint8_t Code;
    bool Up, Down;
  };
  // The order matters: Down runs after Up in the same state, so its expected false for FieldLeftUp
  // shows that EditField clears the old flag. Esc gives its character code, the arrows their scan
  // codes.
  for (const Leave& l :
       {Leave{"Esc", 27, false, false}, Leave{"Up", 72, true, false}, Leave{"Down", 80, false, true}}) {
    SCOPED_TRACE(l.Key);
    EXPECT_EQ(Edit("HELLO", 8, std::string("Home AB ") + l.Key), "ABLLO");
    EXPECT_TRUE(FieldEditor.FieldLeft);
    EXPECT_EQ(FieldEditor.FieldLeftUp, l.Up);
    EXPECT_EQ(FieldEditor.FieldLeftDown, l.Down);
    EXPECT_EQ(FieldEditor.FieldKey, l.Code);
  }
}

// The label takes columns 5 to 8 and the field 9 to 16. The final 0x17 is the field's bright 0x1F
// with the intensity bit 0x08 cleared; clearing it in the caller's 0x1E would have given 0x16.
TEST_F(FieldEditorTest, EnterShowsTheFieldBrightAndLeavesTheAttributeLow) {
  Edit("HELLO", 8, "Right X Enter");
  EXPECT_EQ(hc().TextAt(5, 3, 13), "Lbl:HXLLO    ");
  EXPECT_EQ(hc().AttrAt(5, 3), 0x1E);   // the label in the caller's attribute
  EXPECT_EQ(hc().AttrAt(9, 3), 0x1F);   // the field bright on its background
  EXPECT_EQ(hc().AttrAt(16, 3), 0x1F);  // its padding too, up to maxLen
  EXPECT_EQ(hc().AttrAt(17, 3), 0x07);  // nothing beyond it
  EXPECT_EQ(console::Attr(), 0x17);
}

TEST_F(FieldEditorTest, EscapeLeavesTheFieldAsEdited) {
  console::SetAttr(0x9E);  // blink bit: the bright final display would clear it
  Edit("HELLO", 8, "End Backspace Esc");
  // The cell of the deleted O has to be blanked as well, or the old letter would stay on screen.
  EXPECT_EQ(hc().TextAt(9, 3, 8), "HELL    ");
  EXPECT_EQ(hc().AttrAt(9, 3), 0x9E);
  EXPECT_EQ(console::Attr(), 0x9E);
}

TEST_F(FieldEditorTest, ALongTextIsShownCutToMaxLen) {
  Edit("ABCDEFGHIJ", 4, "Esc");
  EXPECT_EQ(hc().TextAt(9, 3, 6), "ABCD  ");
  EXPECT_EQ(hc().AttrAt(13, 3), 0x07);
  // The stored text is cut too, not just its display, even when no key edits it and Esc leaves the
  // field.
  EXPECT_EQ(FieldEditor.FieldText, "ABCD");
}

TEST_F(FieldEditorTest, CursorFollowsThePosition) {
  FieldEditor.FieldText = "HELLO";
  // No leaving key follows, so the editor runs out of script and throws while still waiting. That
  // keeps the cursor where the edit put it: field column 9 plus two steps is 11.
  hc().Keys("Right Right");
  EXPECT_THROW(EditField(5, 3, 8, "Lbl:"), console::headless::ScriptExhausted);
  EXPECT_EQ(console::WhereX(), 11);
  EXPECT_EQ(console::WhereY(), 3);
}

TEST_F(FieldEditorTest, ResetEmptiesTheTextAndLowersTheAttribute) {
  FieldEditor.FieldText = "X";
  FieldEditor.FieldLeftUp = FieldEditor.FieldLeftDown = true;
  console::SetAttr(0x2F);
  ResetFieldEditor();
  EXPECT_EQ(FieldEditor.FieldText, "");
  EXPECT_FALSE(FieldEditor.FieldLeftUp);
  EXPECT_FALSE(FieldEditor.FieldLeftDown);
  // Only the intensity bit goes, 0x2F to 0x27; the background colour stays.
  EXPECT_EQ(console::Attr(), 0x27);
}

}  // namespace
