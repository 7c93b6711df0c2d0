// Set-up shared by the sort, listing and statistics tests: drive D is a
// fresh temporary folder holding RU_Zedov (StartFolder "D:"), the screen a
// headless console with the work area open in slot 3 as start-up opens it.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/browser_state.h"
#include "catalogue/record.h"
#include "catalogue/sort_engine.h"
#include "dos/dos.h"
#include "console/console.h"
#include "base/cp437.h"
#include "console/headless/headless.h"
#include "screen/settings.h"
#include "screen/text.h"
#include "screen/window.h"
#include "support/tempdir.h"
#include "catalogue_fixture.h"

namespace statsfix {

// A record of catalogue JEUX unless told otherwise.
struct Spec : RecordSpec {
  Spec() { Catalogue = "JEUX"; }
};

inline uint32_t PackedDate(int year, int month, int day, int hour = 0, int minute = 0) {
  uint32_t date = static_cast<uint32_t>((year - 1980) << 9 | month << 5 | day);
  uint32_t time = static_cast<uint32_t>(hour << 11 | minute << 5);
  return date << 16 | time;
}

inline BibleRecord Make(const Spec& s) { return MakeRecord(s); }

inline BibleRecord WithName(const std::string& name) {
  Spec s;
  s.Name = name;
  return Make(s);
}

inline std::string TrimmedName(const BibleRecord& r) {
  std::string s = FieldText(r.Name);
  while (!s.empty() && s.back() == '\0') s.pop_back();
  return s;
}

class Test : public CatalogueScreenTest {
 protected:
  void TearDown() override {
    ResetSortState();
    CatalogueScreenTest::TearDown();
  }
  void Start(int lines) override {
    CatalogueScreenTest::Start(lines);
    ResetSortState();
    CompactLayout = lines == 25 ? 1 : 0;
  }

  std::vector<std::string> StoredNames() const {
    std::vector<std::string> out;
    for (const BibleRecord& r : Stored()) out.push_back(TrimmedName(r));
    return out;
  }
  // Opens the catalogue as the browser holds it, RecordCount set.
  OpenBible Open() {
    OpenBible bible;
    EXPECT_TRUE(OpenCatalogue(bible));
    RecordCount = bible.Count;
    CurrentNumber = 1;
    return bible;
  }
};

}  // namespace statsfix
