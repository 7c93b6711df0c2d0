// The catalogue browser: its form, key bar, key help and movement.
#include <gtest/gtest.h>

#include "editor_fixture.h"

namespace {

// Record 3 of the form snapshots: every field of the form in use.
BibleRecord KnownRecord() {
  RecordSpec s;
  s.Name = "AB.ASC";
  s.Catalogue = "JEUX";
  s.Author = "AUTEUR1";
  s.Rating = "TB";
  s.Id = "NEW";
  // The explicit length 4 keeps the zero byte at the end; built from the plain literal, the string
  // would stop after three characters.
  s.State = std::string("ASC\0", 4);
  s.Size = 1234;
  // Packed DOS date and time: the date in the high word as year since 1980, month and day, the
  // time in the low word. 14, 7 and 14 show as 14/07/94 in the form; the time, 11:16, appears
  // nowhere in it.
  s.Date = (uint32_t{(1994 - 1980) << 9 | 7 << 5 | 14} << 16) | (11 << 11 | 16 << 5);
  // Exactly 192 characters, four form rows of 48: the first text fills row 1, the second has 14
  // and needs 34 zeros to fill row 2, 48 more leave row 3 empty, and 45 push FIN to the last three
  // columns of row 4. The zeros must show as blanks.
  s.Comment = std::string("Un jeu de cartes pour deux joueurs, avec un scor") + "que l'on garde" +
              std::string(34 + 48 + 45, '\0') + "FIN";
  return MakeRecord(s);
}

// Record numbers count from 1 as in the form's counter, so the known record is the one shown as
// 0003/0057.
std::vector<BibleRecord> FiftySeven() {
  std::vector<BibleRecord> v;
  for (int i = 1; i <= 57; ++i) v.push_back(i == 3 ? KnownRecord() : Named("R" + std::to_string(i) + ".ASC"));
  return v;
}

TEST_F(EditorTest, FormOfAKnownRecordOn25Lines) {
  WriteBible(FiftySeven());
  // Up goes to the next higher record number, so two of them lead from record 1 to record 3.
  Run("Up Up Esc");
  std::string all;
  for (int y = 1; y <= 13; ++y) all += WinRow(y) + "|\n";
  EXPECT_EQ(all,
            "  Nom   ▄ AB.ASC         Catalogue ▄ JEUX          |\n"
            "  ▀▀▀▀▀▀▀                ▀▀▀▀▀▀▀▀▀▀▀               |\n"
            "  Auteur ▄  AUTEUR1      1234 octets     14/07/94  |\n"
            "  ▀▀▀▀▀▀▀▀                                         |\n"
            "  Note ▄ TB (AB/B/TB/E!)  ID ▄ NEW ASC  0003/0057  |\n"
            "  ▀▀▀▀▀▀                  ▀▀▀▀                     |\n"
            " Un jeu de cartes pour deux joueurs, avec un scor  |\n"
            " que l'on garde                                    |\n"
            "                                                   |\n"
            "                                              FIN  |\n"
            "                                                   |\n"
            "  Editer ▄  Supprimer ▄  Rechercher ▄  Trier ▄ ... |\n"
            "  ▀▀▀▀▀▀▀▀  ▀▀▀▀▀▀▀▀▀▀▀  ▀▀▀▀▀▀▀▀▀▀▀▀  ▀▀▀▀▀▀▀     |\n");
  struct AttrAt {
    int X, Y;
    uint8_t Attr;
  };
  // Several pairs probe both ends of a field: columns 11 and 22 are the first and last cell of the
  // 12-wide name, so its colour must run past the six letters of AB.ASC. Likewise 2,7 and 49,10
  // are opposite corners of the comment block.
  for (AttrAt a :
       {AttrAt{2, 1, 0x4E},   AttrAt{9, 1, 0x21},  AttrAt{3, 2, 0x21},   AttrAt{11, 1, 0x70},  AttrAt{22, 1, 0x70},
        AttrAt{38, 1, 0x2F},  AttrAt{13, 3, 0x0E}, AttrAt{22, 3, 0x2E},  AttrAt{42, 3, 0x2E},  AttrAt{10, 5, 0x2E},
        AttrAt{32, 5, 0x2E},  AttrAt{36, 5, 0x2E}, AttrAt{41, 5, 0x4E},  AttrAt{2, 7, 0x07},   AttrAt{49, 10, 0x07},
        AttrAt{3, 12, 0x4F},  AttrAt{2, 12, 0x4E}, AttrAt{13, 12, 0x4F}, AttrAt{26, 12, 0x4F}, AttrAt{40, 12, 0x4F},
        AttrAt{48, 12, 0x2E}, AttrAt{51, 13, 0x2E}}) {
    EXPECT_EQ(WinAttr(a.X, a.Y), a.Attr) << "at " << a.X << "," << a.Y;
  }
}

TEST_F(EditorTest, FormAndKeyHelpOn50Lines) {
  // SetUp has already opened a 25-line screen; this replaces it. The form then starts one row
  // lower, and the key help fits below it.
  Start(50);
  WriteBible(FiftySeven());
  Run("Up Up Esc");
  EXPECT_EQ(WinRow(1), std::string(51, ' '));
  EXPECT_EQ(Win(1, 2, 20), "  Nom   ▄ AB.ASC    ");
  EXPECT_EQ(Counter(), "0003/0057");
  EXPECT_EQ(Win(1, 13, 10), "  Editer ▄");
  std::string help;
  for (int y = 15; y <= 30; ++y) help += WinRow(y) + "|\n";
  EXPECT_EQ(help,
            "═══════════════════════════════════════════════════|\n"
            "                                                   |\n"
            "  ←→,↕,HOME,FIN ▄ Pour se déplacer                 |\n"
            "  ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀                                  |\n"
            "  E ▄ Modifier le formulaire                       |\n"
            "  ▀▀▀                                              |\n"
            "  S ▄ Supprimer le choix                           |\n"
            "  ▀▀▀                                              |\n"
            "  R ▄ Rechercher des données dans la BIBLE HP      |\n"
            "  ▀▀▀                                              |\n"
            "  T ▄ Trier la bible suivant un critère            |\n"
            "  ▀▀▀                                              |\n"
            "  I ▄ Imprimer tout ou la sélection                |\n"
            "  ▀▀▀                                              |\n"
            " Pg↑▄ Envoyer le fichier sélectionné via RS232     |\n"
            "  ▀▀▀                                              |\n");
  EXPECT_EQ(WinAttr(1, 15), 0x2E);
  EXPECT_EQ(WinAttr(2, 17), 0x4E);
  EXPECT_EQ(WinAttr(19, 17), 0x2E);
}

TEST_F(EditorTest, KeyHelpBehindF1On25Lines) {
  WriteBible(FiftySeven());
  // Run cannot be used here: the help is still open when the script ends, so the editor throws
  // instead of returning, and the screen stays as it was for the checks.
  hc().Keys("F1 Up");
  EXPECT_THROW(EditBible(), console::headless::ScriptExhausted);
  EXPECT_EQ(Win(1, 1, 20), "  ←→,↕,HOME,FIN ▄ Po");  // Up did not close the help
  // The window has only 13 rows on 25 lines, so the help shows what are rows 17 to 29 on the
  // 50-line screen.
  EXPECT_EQ(Win(1, 13, 46), " Pg↑▄ Envoyer le fichier sélectionné via RS232");
  Start(25);
  WriteBible(FiftySeven());
  Run("F1 F1 Esc");
  EXPECT_EQ(Win(1, 1, 10), "  Nom   ▄ ");
  EXPECT_EQ(Counter(), "0001/0057");
}

TEST_F(EditorTest, MovesThroughTheRecords) {
  struct Move {
    const char* Keys;
    const char* Counter;
  };
  // Both ends hold: Down on record 1 and Up on record 57 change nothing. Ctrl-E steps like Up, and
  // Alt-X ends the editor as Esc does.
  for (Move m : {Move{"Down Esc", "0001/0057"}, Move{"Up Up Down Esc", "0002/0057"}, Move{"End Esc", "0057/0057"},
                 Move{"End Up Esc", "0057/0057"}, Move{"End Home Esc", "0001/0057"},
                 Move{"Ctrl-E Ctrl-E Esc", "0003/0057"}, Move{"Up Alt-X", "0002/0057"}}) {
    SCOPED_TRACE(m.Keys);
    Start(25);
    WriteBible(FiftySeven());
    Run(m.Keys);
    EXPECT_EQ(Counter(), m.Counter);
  }
}

TEST_F(EditorTest, EscapeShowsTheCursorAgain) {
  WriteBible(FiftySeven());
  Run("Esc");
  EXPECT_TRUE(console::CursorVisible());
}

TEST_F(EditorTest, SmallLettersActAsCapitals) {
  WriteBible({Named("A.ASC"), Named("B.ASC")});
  // Run also fails on unread keys: were the small e ignored, the first Esc would end the browser
  // and leave two keys over.
  Run("s Enter e Esc Esc Esc");  // s deletes record 1; e opens and closes the form
  EXPECT_EQ(StoredNames(), std::vector<std::string>{"B.ASC"});
  Start(25);
  WriteBible({Named("A.ASC"), Named("B.ASC")});
  Run("r Esc Esc Esc");
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"A.ASC", "B.ASC"}));
}

TEST_F(EditorTest, AnEmptyCatalogueReturnsAtOnce) {
  for (int lines : {25, 50}) {
    SCOPED_TRACE(lines);
    Start(lines);
    // A record takes 244 bytes, so 243 is the longest file that still holds none.
    tmp().Write("RU_Zedov", std::string(243, 'x'));  // no whole record
    FillAt(1, 1, 51, 'Z', 0x17);
    // With an empty script, any request for a key would throw, so returning proves that none was
    // asked for.
    Run("");
    EXPECT_EQ(Win(1, 1, 51), std::string(51, ' '));
    // Window row 15 is screen row 25, below the work area on 25 lines; on 50 lines the rule above
    // the key help is drawn even without a record.
    EXPECT_EQ(Win(1, 15, 3), lines == 25 ? "   " : "═══");
  }
}

TEST_F(EditorTest, NoCatalogueReturnsAtOnceAndLeavesTheScreen) {
  // The row of Z must survive: without a file the editor returns before it clears the window,
  // unlike with a file too short for a record.
  FillAt(1, 1, 51, 'Z', 0x17);
  Run("");
  EXPECT_EQ(Win(1, 1, 3), "ZZZ");
}

}  // namespace
