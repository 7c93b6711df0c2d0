// Set-up of the catalogue editor tests: drive D is a fresh temporary folder
// holding RU_Zedov (StartFolder "D:"), the screen a headless console with the
// work area open in slot 3 as start-up opens it.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/browser_state.h"
#include "catalogue/commands.h"
#include "catalogue/record.h"
#include "dos/dos.h"
#include "console/console.h"
#include "base/cp437.h"
#include "console/headless/headless.h"
#include "screen/field_editor.h"
#include "screen/settings.h"
#include "screen/text.h"
#include "screen/window.h"
#include "support/tempdir.h"
#include "catalogue_fixture.h"

inline BibleRecord Named(const std::string& name, const std::string& author = "", const std::string& rating = "",
                         const std::string& comment = "") {
  RecordSpec s;
  s.Name = name;
  s.Catalogue = "JEUX";
  s.Author = author;
  s.Rating = rating;
  s.Comment = comment;
  return MakeRecord(s);
}
inline std::string NameOf(const BibleRecord& r) { return TrimRight(FieldText(r.Name)); }

class EditorTest : public CatalogueScreenTest {
 protected:
  std::vector<std::string> StoredNames() const {
    std::vector<std::string> out;
    for (const BibleRecord& r : Stored()) out.push_back(NameOf(r));
    return out;
  }

  // Runs the editor on a key script; the script must end the editor.
  void Run(const std::string& keys) {
    hc_->Keys(keys);
    EditBible();
    EXPECT_EQ(hc_->KeysLeft(), 0u) << "keys left unread";
  }

  // The counter of the form (row 6 of the form).
  std::string Counter() const { return Win(41, 6 - CompactLayoutRows(), 9); }
  int CompactLayoutRows() const { return AppSettings.ScreenLines == 25 ? 1 : 0; }
};
