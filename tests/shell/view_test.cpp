// Alt V on the main screen: the contents window of the highlighted file,
// moving through its rows, the export beside the file, and the screen
// given back exactly by Esc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "main_screen_fixture.h"
#include "shell/main_loop.h"
#include "support/fixture_file.h"

namespace {

class ViewTest : public MainScreenTest {
 protected:
  // In listing order: a list and a program made on the calculator, a
  // program cut short, a string, a vector, a text without header.
  void MakeFolder() {
    drive_.Write("A.HP", FixtureBytes("objects/LI.HP"));
    drive_.Write("B.OBJ", FixtureBytes("hp48/MATH/Math.obj"));
    drive_.Write("C.OBJ", FixtureBytes("hp48/JEUX/Risk.obj").substr(0, 200));
    drive_.Write("D.HP", FixtureBytes("objects/ST.HP"));
    drive_.Write("E.HP", FixtureBytes("objects/AR.HP"));
    drive_.Write("F.TXT", "plain text, no header\n");
    ShowFolder("D:\\");
  }
  // The window's rows (screen rows 11 to L-2, columns 28-78) at a key wait.
  std::vector<std::string> Window(size_t wait) {
    const ScreenText& s = con().Waits.at(wait);
    std::vector<std::string> out;
    for (int y = 11; y <= AppSettings.ScreenLines - 2; ++y) out.push_back(s.At(28, y, 51));
    return out;
  }
  static std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  std::string HostFile(const std::string& name) {
    std::ifstream f(std::filesystem::path(drive_.Path()) / name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

TEST_F(ViewTest, TreeOfTheHighlightedFileAndEscGivesTheScreenBack) {
  for (int lines : {25, 43, 50}) {
    Start(lines);
    MakeFolder();
    RunLoop("Alt-V Esc");
    // Waits: Alt V (the list), the window's, then the list again.
    ASSERT_GE(con().Waits.size(), 3u);
    std::vector<std::string> w = Window(1);
    EXPECT_EQ(Trim(w[0]), " A.HP                                    ligne 1/4") << lines;
    EXPECT_EQ(Trim(w[1]), " Liste");
    EXPECT_EQ(Trim(w[2]), "   Réel  1");
    EXPECT_EQ(Trim(w[3]), "   Chaîne  \"A\"");
    EXPECT_EQ(Trim(w[4]), "   Complexe  (2,3)");
    EXPECT_EQ(Trim(w.back()), " ↑↓←→ PgUp PgDn Home End  E exporte  Esc ferme");
    EXPECT_EQ(con().WaitCells.at(2), con().WaitCells.at(0)) << lines;
  }
}

TEST_F(ViewTest, KeysMoveThroughALongTree) {
  struct {
    int Lines;
    const char* Keys;
    const char* Head;   // the first row's position
    const char* First;  // the first row of the tree shown
  } cases[] = {
      {25, "Down", "ligne 2", "   Commande  «"},
      {25, "Down Down Up", "ligne 2", "   Commande  «"},
      {25, "Up", "ligne 1", " Programme"},
      {25, "PgDn", "ligne 12", "     Liste"},
      {25, "PgDn PgUp", "ligne 1", " Programme"},
      {25, "End", "ligne 381/391", nullptr},
      {50, "End", "ligne 356/391", nullptr},
      {25, "End Down", "ligne 381/391", nullptr},
      {25, "End Home", "ligne 1/391", " Programme"},
      // Right shifts the rows by 16 columns, Left back, Home to the start.
      {25, "Down Down Down Down Right", "col 17  ligne 5", " enu\""},
      {25, "Down Down Down Down Right Right Left", "col 17  ligne 5", " enu\""},
      {25, "Down Down Down Down Right Left Left", "ligne 5", "       Chaîne  \"Menu\""},
      {25, "Right Home", "ligne 1", " Programme"},
  };
  for (const auto& c : cases) {
    Start(c.Lines);
    MakeFolder();
    RunLoop(std::string("Down Alt-V ") + c.Keys + " Esc");
    // The window's wait after the last key.
    const size_t keys = std::string(c.Keys).empty() ? 0 : std::count(c.Keys, c.Keys + strlen(c.Keys), ' ') + 1;
    std::vector<std::string> w = Window(2 + keys);
    EXPECT_NE(w[0].find(c.Head), std::string::npos) << c.Keys << ": " << w[0];
    // After End, the last row of the tree is the window's last.
    const std::string want = c.First ? c.First : "   Commande  »";
    EXPECT_EQ(Trim(c.First ? w[1] : w[w.size() - 2]), want) << c.Keys;
  }
}

TEST_F(ViewTest, DamagedFileShowsItsRowsThenTheDamage) {
  Start(50);
  MakeFolder();
  RunLoop("Down Down Alt-V End Esc");
  std::vector<std::string> w = Window(4);
  std::string all;
  for (const std::string& r : w) all += Trim(r) + "\n";
  EXPECT_NE(all.find("       Programme\n         Commande  #22EC3h\n Fichier endommagé\n"
                     " Objet tronqué : il manque 2 octet(s) (octet 199)\n"),
            std::string::npos)
      << all;
}

TEST_F(ViewTest, ExportBesideTheFileAsksBeforeReplacing) {
  Start(25);
  MakeFolder();
  // A string: its text; then E again, N keeps what is there; an array: CSV.
  // The folder is read again after a write: D.TXT is listed after D.HP.
  RunLoop("Down Down Down Alt-V e x Esc Down Down Alt-V e Esc");
  EXPECT_EQ(HostFile("D.TXT"), "HELLO");
  EXPECT_EQ(HostFile("E.CSV"), "1,2,3\r\n");
  drive_.Write("D.TXT", "mine");
  RunLoop("Down Down Down Alt-V e n Esc");
  EXPECT_EQ(HostFile("D.TXT"), "mine");
  std::vector<std::string> asked = Window(con().Waits.size() - 3);
  EXPECT_EQ(Trim(asked.back()), " D.TXT existe : le remplacer (O/N) ? N");
  RunLoop("Down Down Down Alt-V e o Esc");
  EXPECT_EQ(HostFile("D.TXT"), "HELLO");
  // Anything else: the tree as shown, in UTF-8.
  RunLoop("Alt-V e Esc");
  EXPECT_EQ(HostFile("A.TXT"), "Liste\r\n  Réel  1\r\n  Chaîne  \"A\"\r\n  Complexe  (2,3)\r\n");
}

TEST_F(ViewTest, FolderListShowsTheExportAndAnObjectIsNotWrittenOverByItsOwn) {
  Start(25);
  MakeFolder();
  const int before = EntryCount;
  RunLoop("Down Down Down Alt-V e Esc");
  EXPECT_EQ(EntryCount, before + 1);
  bool listed = false;
  for (int i = 0; i < EntryCount; ++i) listed = listed || FolderEntries[i].Name == "D.TXT";
  EXPECT_TRUE(listed);
  // A string in a file named N.TXT: its export would be the file itself.
  const std::string object = FixtureBytes("objects/ST.HP");
  drive_.Write("N.TXT", object);
  ShowFolder("D:\\");
  RunLoop("N Alt-V e Esc");
  EXPECT_EQ(HostFile("N.TXT"), object);
  std::vector<std::string> w = Window(con().Waits.size() - 2);
  EXPECT_EQ(Trim(w.back()), " N.TXT est le fichier lui-même, rien d'écrit");
}

// Past the part the reader examines nothing is claimed, as Alt I says.
TEST_F(ViewTest, FileTooLargeToCheckShowsItsRowsThenSaysSo) {
  Start(25);
  std::string big = "HPHP48-R\x9D\x2D\x30\x2B\x1A";                      // a program, a ROM pointer
  while (big.size() < (1u << 20) + 1000) big += "\xB3\xA2\x31\x2B\x1A";  // two more
  drive_.Write("BIG.HP", big);
  ShowFolder("D:\\");
  RunLoop("Alt-V End Esc");
  std::vector<std::string> w = Window(2);
  EXPECT_EQ(Trim(w[w.size() - 3]), " Fichier non vérifié");
  EXPECT_EQ(Trim(w[w.size() - 2]), " Trop grand pour être vérifié : " + std::to_string(big.size()) + " octets");
  EXPECT_EQ(Trim(w[w.size() - 4]), "   Commande  #1A2B3h");
}

TEST_F(ViewTest, FilesWithoutAnObjectGetAShortMessage) {
  Start(25);
  MakeFolder();
  RunLoop("End Alt-V x");
  std::vector<std::string> w = Window(con().Waits.size() - 2);
  EXPECT_EQ(Trim(w[1]), " Fichier non HP48");
}

}  // namespace
