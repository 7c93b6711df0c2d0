// Alt I on the main screen: the details window of the highlighted file
// over the work area, closed by any key with the screen given back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/fixture_file.h"
#include "main_screen_fixture.h"
#include "screen/help.h"
#include "shell/main_loop.h"

namespace {

class DetailsTest : public MainScreenTest {
 protected:
  // The files of the folder, in listing order: a program, a library with
  // one byte changed, a text file with a %%HP header, a plain text.
  void MakeFolder() {
    drive_.Write("A.OBJ", FixtureBytes("hp48/MATH/Math.obj"));
    std::string lib = FixtureBytes("hp48/UTIL/tea48.lib");
    lib[400] ^= 0x10;
    drive_.Write("B.LIB", lib);
    drive_.Write("C.TXT", FixtureBytes("hp48/UTIL/ROUND"));
    drive_.Write("D.TXT", "plain text, no header\n");
    ShowFolder("D:\\");
  }
  // The text of the work area's interior (rows 11 to L-2) at a key wait.
  std::string WorkArea(size_t wait) const {
    const ScreenText& s = const_cast<DetailsTest*>(this)->con().Waits.at(wait);
    std::string out;
    for (int y = 11; y <= AppSettings.ScreenLines - 2; ++y) out += s.At(28, y, 51) + "\n";
    return out;
  }
};

struct DetailsCase {
  int Lines;
  const char* Keys;  // to the entry, then Alt I
  std::vector<std::string> Shown;
};

TEST_F(DetailsTest, WindowShowsWhatBytesShowsAndClosesOnAnyKey) {
  const DetailsCase cases[] = {
      {25, "Alt-I", {"A.OBJ", "Type      : Programme", "Taille    : 1637.5 octets", "Checksum  : #160Eh  (# 5646d)"}},
      {50, "Alt-I", {"A.OBJ", "Programme", "1637.5 octets", "# 5646d", "Une touche pour fermer"}},
      {25,
       "Down Alt-I",
       {"B.LIB", "Bibliothèque", "Titre     : TEA", "Numéro    : 772", "CRC       : #E386h faux", "Fichier endommagé",
        "CRC de la bibliothèque faux (octet 770)"}},
      {25, "Down Down Ctrl-W", {"texte source (%%HP)", "T(3) A(R) F(.)", "angles en radians"}},
      {25, "Down Down Down Alt-I", {"D.TXT", "Fichier non HP48"}},
  };
  for (const DetailsCase& c : cases) {
    Start(c.Lines);
    MakeFolder();
    RunLoop(std::string(c.Keys) + " x");
    // Waits: one per key up to Alt I, then the window's, then the key after.
    const size_t window = con().Waits.size() - 2;
    const std::string shown = WorkArea(window);
    for (const std::string& s : c.Shown)
      EXPECT_NE(shown.find(s), std::string::npos) << c.Keys << ": " << s << "\n" << shown;
    // "x" closed it and gave the screen back (no entry begins with X, so
    // its jump redraws the list as it was).
    if (std::string(c.Keys) == "Alt-I") {
      EXPECT_EQ(con().WaitCells.at(window + 1), con().WaitCells.at(window - 1)) << c.Lines;
    }
  }
}

TEST_F(DetailsTest, HelpListsTheKeyOnAPageWhereItFits) {
  struct {
    int Lines;
    const char* Keys;
    size_t Page;
    int Row;
  } cases[] = {{25, "F1 F1 F1", 2, 10}, {43, "F1 F1", 1, 4}, {50, "F1", 0, 35}};
  for (const auto& c : cases) {
    Start(c.Lines);
    con().Keys(c.Keys);
    ShowHelp();
    const ScreenText& page = con().Waits.at(c.Page);
    EXPECT_EQ(page.At(28, 10 + c.Row, 7), " Alt I ") << c.Lines;
    EXPECT_EQ(page.At(37, 10 + c.Row, 41), "Type, taille et checksum du fichier HP48.") << c.Lines;
  }
}

}  // namespace
