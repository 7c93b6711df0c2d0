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

// A list of reals that never ends: a walk of it stops only at the end of
// what it is given.
std::string EndlessList(size_t bytes) {
  std::vector<uint8_t> nibbles = {4, 7, 0xA, 2, 0};  // 02A74, a list
  while (nibbles.size() < bytes * 2) {
    for (uint8_t n : {3, 3, 9, 2, 0}) nibbles.push_back(n);  // 02933, a real
    nibbles.insert(nibbles.end(), 16, 1);
  }
  std::string out = "HPHP48-W";
  for (size_t i = 0; i + 1 < nibbles.size(); i += 2) out += static_cast<char>(nibbles[i] | nibbles[i + 1] << 4);
  return out;
}

// A file past the part the reader examines (sparse past its head, so the
// disk holds only that): its size is told, and what the walk met at the end
// of the part read is not claimed as damage of the file. An object that
// ends inside that part is followed by bytes in excess, all of them counted.
TEST_F(DetailsTest, AFileTooLargeToCheckIsToldWithItsSize) {
  const std::string program = FixtureBytes("hp48/MATH/Math.obj");
  const struct {
    const char* Name;
    std::string Head;
    uint64_t Size;
    std::vector<std::string> Shown;
  } cases[] = {
      {"a list running past the part read, 2 GB",
       EndlessList(3 << 19),
       uint64_t{2} << 30,
       {"Liste", "Fichier non vérifié", "Trop grand pour être vérifié :", "2147483648 octets"}},
      {"the same past 4 GB", EndlessList(3 << 19), (uint64_t{5} << 30) + 7, {"Fichier non vérifié", "5368709127"}},
      // Its string's end is past the part read: the text is not decoded.
      {"a ->ASC text",
       "%%HP: T(3)A(R)F(.);\n\"" + std::string(3 << 19, '0'),
       uint64_t{2} << 20,
       {"texte source (%%HP)", "angles en radians"}},
      {"a whole program, then 5 GB",
       program,
       (uint64_t{5} << 30) + 7,
       {"Taille    : 1637.5 octets", "Fichier endommagé", "5368707481 octet(s) en trop"}},
  };
  for (const auto& c : cases) {
    Start(25);
    drive_.Write("A.OBJ", c.Head);
    std::filesystem::resize_file(drive_.Path() + "/A.OBJ", c.Size);
    ShowFolder("D:\\");
    RunLoop("Alt-I x");
    const std::string shown = WorkArea(con().Waits.size() - 2);
    for (const std::string& s : c.Shown)
      EXPECT_NE(shown.find(s), std::string::npos) << c.Name << ": " << s << "\n" << shown;
    EXPECT_EQ(shown.find("il manque"), std::string::npos) << c.Name << "\n" << shown;
    if (c.Head != program) {
      EXPECT_EQ(shown.find("endommagé"), std::string::npos) << c.Name << "\n" << shown;
    }
    std::filesystem::remove(drive_.Path() + "/A.OBJ");
  }
}

TEST_F(DetailsTest, HelpListsTheKeyOnAPageWhereItFits) {
  struct {
    int Lines;
    const char* Keys;
    size_t Page;
    int Row;
  } cases[] = {{25, "F1 F1 F1 F1", 2, 10}, {43, "F1 F1", 1, 4}, {50, "F1 F1", 0, 35}};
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
