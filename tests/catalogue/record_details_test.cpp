// Alt I in the catalogue browser: the details window of the record's file,
// found where PgUp would send it from (SET PATH\<Catalogue>\<Nom>).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/fixture_file.h"
#include "editor_fixture.h"

namespace {

std::string WorkText(const console::headless::HeadlessConsole& hc) {
  std::string out;
  for (int y = 11; y <= 23; ++y) out += hc.TextAt(28, y, 51) + "\n";
  return out;
}

TEST_F(EditorTest, AltIShowsTheRecordFileAndAnyKeyGivesTheFormBack) {
  RecordSpec s;
  s.Name = "TEA48.LIB";
  s.Catalogue = "UTIL";
  WriteBible({Named("GONE.OBJ"), MakeRecord(s)});
  tmp().Write("HP48/UTIL/TEA48.LIB", FixtureBytes("hp48/UTIL/tea48.lib"));
  tmp().Write("HP48/JEUX/GONE.OBJ", FixtureBytes("hp48/MATH/Math.obj"));
  tmp().Write("HP48/GONE.OBJ", "not this one");

  hc().Keys("Up Alt-I");
  EXPECT_THROW(EditBible(), console::headless::ScriptExhausted);
  const std::string shown = WorkText(hc());
  for (const char* want : {"TEA48.LIB", "Bibliothèque", "Taille    : 764 octets", "Numéro    : 772", "#E386h correct"})
    EXPECT_NE(shown.find(want), std::string::npos) << want << "\n" << shown;

  // Record 1's file is in JEUX (its catalogue), not beside it; Ctrl+W is
  // the same command; x closes and the form is back on the same record.
  Start(25);
  WriteBible({Named("GONE.OBJ"), MakeRecord(s)});
  hc().Keys("Ctrl-W");
  EXPECT_THROW(EditBible(), console::headless::ScriptExhausted);
  EXPECT_NE(WorkText(hc()).find("Programme"), std::string::npos) << WorkText(hc());
  Start(25);
  WriteBible({Named("GONE.OBJ"), MakeRecord(s)});
  Run("Ctrl-W x Esc");
  EXPECT_EQ(Counter(), "0001/0002");
  EXPECT_EQ(Win(1, 1, 10), "  Nom   ▄ ");
}

TEST_F(EditorTest, AltIOnARecordWhoseFileIsMissing) {
  WriteBible({Named("NOWHERE.HP")});
  hc().Keys("Alt-I");
  EXPECT_THROW(EditBible(), console::headless::ScriptExhausted);
  EXPECT_NE(WorkText(hc()).find("Fichier introuvable ou illisible"), std::string::npos) << WorkText(hc());
}

}  // namespace
