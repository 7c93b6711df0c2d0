// The command-line editor: editing keys, a line longer than its field,
// the history of the run.
#include "screen/line_editor.h"

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "console/headless/headless.h"

namespace {

struct LineEditorTest : ::testing::Test {
  console::headless::HeadlessConsole* hc = nullptr;
  void SetUp() override { hc = &console::headless::Install(25); }
  // The field's cells, row 1 from column 1.
  std::string Field(int width) const {
    std::string s;
    for (int c = 0; c < width; ++c) s += static_cast<char>(console::GetCell(c, 0).Ch);
    return s;
  }
};

TEST_F(LineEditorTest, EditingKeys) {
  struct Case {
    const char* Typed;  // text typed first
    const char* Keys;   // then these keys
    const char* Line;
  } cases[] = {
      {"2 3 +", "Enter", "2 3 +"},
      {"abc", "Left Left Backspace Enter", "bc"},
      {"abc", "Home Delete End Backspace Enter", "b"},
      {"ac", "Left Right Left", "ac"},      // no Enter: ends with Esc below
      {"0123456789", "Enter", "01234567"},  // at most 8 characters
  };
  for (const Case& c : cases) {
    SetUp();
    LineHistory h;
    hc->Type(c.Typed);
    hc->Keys(c.Keys);
    const bool entered = std::string(c.Keys).find("Enter") != std::string::npos;
    if (!entered) hc->Keys("Esc");
    std::string line;
    EXPECT_EQ(EditLine(1, 1, 20, 8, h, line), entered) << c.Typed;
    if (entered) {
      EXPECT_EQ(line, c.Line) << c.Typed;
    }
  }
}

// The field shows the part of the line around the cursor.
TEST_F(LineEditorTest, LongerThanTheField) {
  LineHistory h;
  hc->Type("'ABCDEFGHIJKL' PURGE");
  hc->Keys("Esc");
  std::string line;
  EditLine(1, 1, 10, 80, h, line);
  EXPECT_EQ(Field(10), "KL' PURGE ");
  hc->Keys("Home Esc");
  EditLine(1, 1, 10, 80, h, line = "'ABCDEFGHIJKL' PURGE");
  EXPECT_EQ(Field(10), "'ABCDEFGHI");
}

// Up and Down go through the earlier lines, Down past the newest gives an
// empty line; a line entered twice in a row is kept once.
TEST_F(LineEditorTest, History) {
  LineHistory h;
  std::string line;
  for (const char* l : {"MEM", "2 3 +", "2 3 +"}) {
    hc->Type(l);
    hc->Keys("Enter");
    line.clear();
    EditLine(1, 1, 20, 80, h, line);
  }
  EXPECT_EQ(h.Lines, (std::vector<std::string>{"MEM", "2 3 +"}));
  struct Case {
    const char* Keys;
    const char* Line;
  } cases[] = {
      {"Up Enter", "2 3 +"}, {"Up Up Up Up Enter", "MEM"}, {"Up Up Down Enter", "2 3 +"}, {"Up Down x Enter", "x"}};
  for (const Case& c : cases) {
    LineHistory copy = h;
    hc->Keys(c.Keys);
    line.clear();
    EditLine(1, 1, 20, 80, copy, line);
    EXPECT_EQ(line, c.Line) << c.Keys;
  }
}

}  // namespace
