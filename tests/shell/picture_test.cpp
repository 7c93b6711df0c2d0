// Alt G on the main screen: the picture window over the whole screen, one
// pixel per half character, read back from the cells and compared with the
// GROB pixel for pixel; editing, saving in place, PNG both ways, and the
// files that are no picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "hp48/grob.h"
#include "hp48/object.h"
#include "image/png.h"
#include "main_screen_fixture.h"
#include "support/fixture_file.h"

namespace {

// What a pixel of the window shows: '#' dark, '.' light, 'X' / 'x' the
// cursor over a dark / light pixel, ' ' the window around the picture.
char PixelOf(uint8_t colour) {
  switch (colour) {
    case 0x0: return '#';
    case 0x7: return '.';
    case 0xC: return 'X';
    case 0x4: return 'x';
    case 0x1: return ' ';
    default: return '?';
  }
}

// The picture area (columns 2 to 79, rows 3 to L-2) turned back into two
// rows of pixels a row of cells.
std::vector<std::string> ShownPixels(const CellGrid& g, int lines) {
  std::vector<std::string> rows;
  for (int y = 3; y <= lines - 2; ++y) {
    std::string top, bottom;
    for (int x = 2; x <= 79; ++x) {
      const console::Cell c = g.At(x, y);
      const uint8_t fg = c.Attr & 0x0F, bg = c.Attr >> 4;
      uint8_t t = bg, b = bg;
      if (c.Ch == 0xDB) t = b = fg;
      if (c.Ch == 0xDF) t = fg;
      if (c.Ch == 0xDC) b = fg;
      if (c.Ch != ' ' && c.Ch != 0xDB && c.Ch != 0xDF && c.Ch != 0xDC) t = b = 0xFF;
      top += PixelOf(t);
      bottom += PixelOf(b);
    }
    rows.push_back(top);
    rows.push_back(bottom);
  }
  return rows;
}

// What the window should show of a GROB file from pixel (left, top), the
// cursor at (cx, cy).
std::vector<std::string> Expected(const std::string& file, int lines, uint32_t left, uint32_t top, uint32_t cx,
                                  uint32_t cy) {
  const auto* data = reinterpret_cast<const uint8_t*>(file.data());
  hp48::GrobRead g = hp48::ReadGrob(data, file.size());
  std::vector<std::string> rows;
  for (int r = 0; r < 2 * (lines - 4); ++r) {
    std::string row;
    for (uint32_t c = 0; c < 78; ++c) {
      const uint32_t x = left + c, y = top + static_cast<uint32_t>(r);
      if (x >= g.Layout.Width || y >= g.Layout.Height) {
        row += ' ';
        continue;
      }
      const bool dark = hp48::GrobPixel(data, g.Layout, x, y);
      row += x == cx && y == cy ? (dark ? 'X' : 'x') : (dark ? '#' : '.');
    }
    rows.push_back(row);
  }
  return rows;
}

std::string Joined(const std::vector<std::string>& rows) {
  std::string s;
  for (const std::string& r : rows) s += r + "\n";
  return s;
}

class PictureTest : public MainScreenTest {
 protected:
  // The folder, in listing order: the calculator's 131 x 64 picture, a
  // program, a text file.
  void MakeFolder() {
    drive_.Write("PICT.HP", FixtureBytes("objects/PICT.HP"));
    drive_.Write("PROG.HP", FixtureBytes("objects/PR.HP"));
    drive_.Write("TEXT.TXT", "no picture\n");
    ShowFolder("D:\\");
  }
  // The last key wait whose screen shows the picture window.
  size_t WindowWait() {
    for (size_t i = con().Waits.size(); i-- > 0;)
      if (con().Waits[i].At(1, 1, 80).find("Image GROB de la HP48") != std::string::npos) return i;
    ADD_FAILURE() << "the picture window never showed";
    return 0;
  }
  std::string Row(size_t wait, int y) { return con().Waits.at(wait).At(1, y, 80); }
};

TEST_F(PictureTest, ShowsTheCalculatorsPicturePixelForPixelOnEveryHeight) {
  const std::string file = FixtureBytes("objects/PICT.HP");
  for (int lines : {25, 43, 50}) {
    SCOPED_TRACE(lines);
    Start(lines);
    MakeFolder();
    RunLoop("Alt-G Esc");
    const size_t w = WindowWait();
    EXPECT_EQ(Joined(ShownPixels(con().WaitCells.at(w), lines)), Joined(Expected(file, lines, 0, 0, 0, 0)));
    EXPECT_NE(Row(w, 2).find("PICT.HP  131 x 64"), std::string::npos) << Row(w, 2);
    EXPECT_NE(Row(w, 2).find("Pixel 0,0 allumé"), std::string::npos) << Row(w, 2);
    EXPECT_NE(Row(w, lines - 1).find("Espace inverser"), std::string::npos) << Row(w, lines - 1);
    // Esc gave the main screen back, cell for cell.
    EXPECT_EQ(con().WaitCells.at(w + 1), con().WaitCells.at(w - 1));
  }
}

TEST_F(PictureTest, ThePictureScrollsUnderTheCursor) {
  const std::string file = FixtureBytes("objects/PICT.HP");
  struct {
    int Lines;
    const char* Keys;
    uint32_t Left, Top, X, Y;
  } cases[] = {
      {25, "End", 53, 0, 130, 0},          // the right edge: 78 columns end at 130
      {25, "PgDn", 0, 1, 0, 42},           // 42 pixel rows a window on 25 lines
      {25, "PgDn PgDn Up", 0, 22, 0, 62},  // the bottom (63), then one up
      {50, "PgDn Right Right", 0, 0, 2, 63},
      {25, "Left Up Home", 0, 0, 0, 0},  // nothing beyond the top left
      {43, "End PgDn Down Right", 53, 0, 130, 63},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Keys);
    Start(c.Lines);
    MakeFolder();
    RunLoop(std::string("Alt-G ") + c.Keys + " Esc");
    const size_t w = WindowWait();
    EXPECT_EQ(Joined(ShownPixels(con().WaitCells.at(w), c.Lines)),
              Joined(Expected(file, c.Lines, c.Left, c.Top, c.X, c.Y)));
    const std::string where = "Pixel " + std::to_string(c.X) + "," + std::to_string(c.Y);
    EXPECT_NE(Row(w, 2).find(where), std::string::npos) << Row(w, 2);
  }
}

// Space turns the pixel over; S writes the same file with those bits
// changed and nothing else: header and layout kept, the transfer's padding
// after the object left out (an SX would take the file as a string).
TEST_F(PictureTest, SpaceTogglesAndSSavesInPlace) {
  const std::string before = FixtureBytes("objects/PICT.HP");
  MakeFolder();
  RunLoop("Alt-G Space Right Space Down Space Space S Esc");
  std::string want = before.substr(0, 1106);
  want[hp48::kGrobRowsAt] = static_cast<char>(want[hp48::kGrobRowsAt] ^ 0x03);  // (0,0) and (1,0)
  const std::string after = drive_.Read("PICT.HP");
  EXPECT_TRUE(after == want) << "the saved file is not the picture with two pixels changed";
  hp48::ObjectReport r = hp48::Examine(after);
  EXPECT_FALSE(r.Damaged());
  EXPECT_EQ(r.Nibbles, 2 * 1098u);
  EXPECT_EQ(r.PaddingBytes, 0u);
  EXPECT_NE(Row(WindowWait(), 24).find("Enregistré dans PICT.HP"), std::string::npos) << Row(WindowWait(), 24);
}

TEST_F(PictureTest, EscAsksBeforeChangesAreLost) {
  const std::string before = FixtureBytes("objects/PICT.HP");
  struct {
    const char* Keys;
    bool Saved;
  } cases[] = {
      {"Alt-G Space Esc N", false},
      {"Alt-G Space Esc O", true},
      {"Alt-G Space Esc Esc S Esc", true},  // Esc at the question goes back to the picture
      {"Alt-G Space Space Esc N", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Keys);
    Start(25);
    MakeFolder();
    RunLoop(c.Keys);
    const bool saved = drive_.Read("PICT.HP") != before;
    EXPECT_EQ(saved, c.Saved);
  }
  Start(25);
  MakeFolder();
  RunLoop("Alt-G Space Esc N");
  bool asked = false;
  for (const ScreenText& s : con().Waits) asked |= s.At(1, 24, 80).find("Enregistrer (O/N) ?") != std::string::npos;
  EXPECT_TRUE(asked);
}

// P writes PICT.PNG, 1 bit a pixel, black where the calculator's pixel is
// on; Alt G on that PNG makes PICT.GRO, the GROB it came from (without the
// transfer's padding): GROB -> PNG -> GROB gives the same object.
TEST_F(PictureTest, PngBothWaysGivesTheSameGrob) {
  const std::string grob = FixtureBytes("objects/PICT.HP");
  MakeFolder();
  RunLoop("Alt-G P Esc");
  ASSERT_TRUE(drive_.Exists("PICT.PNG"));
  const std::string png = drive_.Read("PICT.PNG");
  image::PngRead r = image::DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size(),
                                      [](uint32_t, uint32_t) { return true; });
  ASSERT_EQ(r.Fault, image::PngFault::None);
  EXPECT_EQ(static_cast<uint8_t>(png[24]), 1);
  const auto* data = reinterpret_cast<const uint8_t*>(grob.data());
  hp48::GrobRead g = hp48::ReadGrob(data, grob.size());
  int differ = 0;
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 131; ++x) differ += r.Picture.At(x, y) != hp48::GrobPixel(data, g.Layout, x, y);
  EXPECT_EQ(differ, 0);

  // The list was read again: PICT.PNG is its second entry.
  ShowFolder("D:\\");
  RunLoop("Down Alt-G Esc");
  ASSERT_TRUE(drive_.Exists("PICT.GRO"));
  EXPECT_TRUE(drive_.Read("PICT.GRO") == grob.substr(0, 1106)) << "the GROB made from the PNG differs";
  const size_t w = WindowWait();
  EXPECT_NE(Row(w, 2).find("PICT.GRO  131 x 64  (de PICT.PNG)"), std::string::npos) << Row(w, 2);
}

// A PNG whose NAME.GRO exists: the question first; N keeps the old file and
// leaves the picture unsaved, so that Esc asks again.
TEST_F(PictureTest, AnExistingGroIsReplacedOnlyWhenTheUserSaysSo) {
  image::Bitmap b = image::BlankBitmap(9, 3);
  b.Set(0, 0);
  b.Set(8, 2);
  const std::string png = image::EncodePng(b);
  struct {
    const char* Keys;
    bool Replaced;
  } cases[] = {{"Alt-G O Esc", true}, {"Alt-G N Esc N", false}, {"Alt-G N Esc O", true}, {"Alt-G N S Esc", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Keys);
    Start(25);
    drive_.Write("DOT.PNG", png);
    drive_.Write("DOT.GRO", "old");
    ShowFolder("D:\\");
    RunLoop("Down " + std::string(c.Keys));
    const std::string gro = drive_.Read("DOT.GRO");
    EXPECT_EQ(gro != "old", c.Replaced);
    if (c.Replaced) {
      EXPECT_TRUE(gro == hp48::MakeGrobFile(9, 3, b.Bits.data()));
    }
  }
}

TEST_F(PictureTest, FilesThatHoldNoPictureGetAMessage) {
  std::string cut = FixtureBytes("objects/PICT.HP").substr(0, 600);
  std::string badPng = image::EncodePng(image::BlankBitmap(8, 8));
  badPng[40] ^= 0x20;
  struct {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Shown;
  } cases[] = {
      {"PROG.HP", FixtureBytes("objects/PR.HP"), {"Pas un GROB : Programme"}},
      {"TEXT.TXT", "no picture\n", {"Ni GROB ni PNG"}},
      {"CUT.HP", cut, {"GROB endommagé", "Objet tronqué"}},
      {"BAD.PNG", badPng, {"PNG endommagé ou illisible"}},
      {"HUGE.PNG",
       image::EncodePng(image::BlankBitmap(2048, 500)),
       {"Image trop grande pour la HP48", "2048 x 500 pixels", "127 973 octets"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Start(25);
    drive_.Write(c.Name, c.Bytes);
    ShowFolder("D:\\");
    RunLoop("Alt-G x");
    const ScreenText& s = con().Waits.at(con().Waits.size() - 2);
    std::string area;
    for (int y = 11; y <= 23; ++y) area += s.At(28, y, 51) + "\n";
    for (const std::string& want : c.Shown) EXPECT_NE(area.find(want), std::string::npos) << want << "\n" << area;
    EXPECT_EQ(con().WaitCells.back(), con().WaitCells.at(con().Waits.size() - 3));
    std::filesystem::remove(drive_.Path() + "/" + c.Name);
  }
  // 2048 x 499 fits (127,754 bytes as BYTES counts them).
  Start(25);
  drive_.Write("BIG.PNG", image::EncodePng(image::BlankBitmap(2048, 499)));
  ShowFolder("D:\\");
  RunLoop("Alt-G Esc");
  EXPECT_NE(Row(WindowWait(), 2).find("BIG.GRO  2048 x 499"), std::string::npos);
  EXPECT_EQ(hp48::Examine(drive_.Read("BIG.GRO")).Nibbles, 2 * 127754u);
}

// A full disk: S and P say so, the file keeps its picture, nothing else is
// left in the folder; an empty picture (#0d #0d BLANK) has no pixel to
// move to or turn over, and no PNG.
TEST_F(PictureTest, NothingIsLostWhenAWriteFailsAndAnEmptyPictureOpens) {
  const std::string before = FixtureBytes("objects/PICT.HP");
  MakeFolder();
  dos::SetWriteLimit(100);
  RunLoop("Alt-G Space S P Esc N");
  dos::SetWriteLimit(-1);
  EXPECT_TRUE(drive_.Read("PICT.HP") == before);
  EXPECT_FALSE(drive_.Exists("PICT.PNG"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive_.Path()), {}), 3);
  bool saidS = false, saidP = false;
  for (const ScreenText& t : con().Waits) {
    saidS |= t.At(1, 24, 80).find("Non enregistré : disque plein") != std::string::npos;
    saidP |= t.At(1, 24, 80).find("PNG non écrit : disque plein") != std::string::npos;
  }
  EXPECT_TRUE(saidS);
  EXPECT_TRUE(saidP);

  Start(25);
  drive_.Write("EMPTY.GRO", hp48::MakeGrobFile(0, 0, nullptr));
  ShowFolder("D:\\");
  RunLoop("Alt-G Right Space P Esc");  // EMPTY.GRO comes first
  const size_t w = WindowWait();
  EXPECT_NE(Row(w, 2).find("EMPTY.GRO  0 x 0"), std::string::npos) << Row(w, 2);
  EXPECT_NE(Row(w, 2).find("Image vide"), std::string::npos) << Row(w, 2);
  EXPECT_NE(Row(w, 24).find("Image vide : pas de PNG"), std::string::npos) << Row(w, 24);
  EXPECT_FALSE(drive_.Exists("EMPTY.PNG"));
}

TEST_F(PictureTest, CtrlGIsAltGAndAFolderIsNoPicture) {
  MakeFolder();
  drive_.Mkdir("SUB");
  ShowFolder("D:\\");
  RunLoop("Ctrl-G Esc");
  EXPECT_NE(Row(WindowWait(), 2).find("131 x 64"), std::string::npos);
  RunLoop("Down Down Alt-G x");  // PICT.HP, PROG.HP, SUB
  const ScreenText& s = con().Waits.at(con().Waits.size() - 2);
  EXPECT_NE(s.At(28, 12, 51).find("Dossier : pas une image"), std::string::npos) << s.At(28, 12, 51);
}

}  // namespace
