// Pictures against the calculator itself (the HP48GX ROM in the emulator of
// ../shared/hp48emu, its serial port as COM1, Kermit): a picture drawn on
// its PICT and fetched shows in the picture window pixel for pixel as the
// calculator's own display shows it; a GROB edited in the window, and one
// made from a PNG, sent back are taken as graphics, with the size and
// checksum BYTES gives equal to those the details window gives. Skipped
// when the emulator harness is not there.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "calculator_on_com1.h"
#include "catalogue/picture_window.h"
#include "console/console.h"
#include "console/headless/headless.h"
#include "dos/dos.h"
#include "hp48/grob.h"
#include "hp48/object.h"
#include "image/png.h"
#include "screen/settings.h"
#include "screen/window.h"
#include "serial/serial.h"
#include "support/fixture_file.h"
#include "support/calculator_start.h"
#include "support/hp48_calculator.h"
#include "support/pty_peer.h"
#include "support/tempdir.h"
#include "transfer/commands.h"
#include "transfer/object_check.h"
#include "transfer/session.h"

namespace {

constexpr int kLines = 50;

// Keys from the script; when none is left at a wait (the end of a
// transfer) a blank. The picture area of the screen is kept at every wait.
class PictureConsole : public console::headless::HeadlessConsole {
 public:
  std::vector<std::vector<std::string>> Pictures;
  void PollInput(int timeoutMs, bool blocking) override {
    if (blocking) {
      Pictures.push_back(Shown());
      if (KeysLeft() == 0) Keys("Space");
    }
    HeadlessConsole::PollInput(timeoutMs, blocking);
  }

 private:
  // The window's picture area (columns 2 to 79, rows 3 to L - 2) as rows of
  // pixels: '#' dark, '.' light, ' ' around the picture, the cursor as
  // the pixel it covers.
  static std::vector<std::string> Shown() {
    std::vector<std::string> rows;
    for (int y = 2; y <= kLines - 3; ++y) {
      std::string top, bottom;
      for (int x = 1; x <= 78; ++x) {
        const console::Cell c = console::GetCell(x, y);
        const uint8_t fg = c.Attr & 0x0F, bg = c.Attr >> 4;
        uint8_t t = bg, b = bg;
        if (c.Ch == 0xDB) t = b = fg;
        if (c.Ch == 0xDF) t = fg;
        if (c.Ch == 0xDC) b = fg;
        top += Pixel(t);
        bottom += Pixel(b);
      }
      rows.push_back(top);
      rows.push_back(bottom);
    }
    return rows;
  }
  static char Pixel(uint8_t colour) { return colour == 0x0 || colour == 0xC ? '#' : colour == 0x1 ? ' ' : '.'; }
};

constexpr int kCommandMs = 90000;

// The drawing: lines corner to corner and two boxes, stored as P.
const char* const kDrawing =
    "ERASE { #0d #0d } { #130d #63d } LINE { #20d #10d } { #60d #40d } BOX "
    "{ #5d #60d } { #125d #3d } LINE { #90d #20d } { #120d #50d } BOX PICT RCL 'P' STO";

class Hp48PictureInterop : public ::testing::Test {
 protected:
  virtual const char* Model() const { return "gx"; }
  void SetUp() override {
    StartCalculator(calc_, dir_.Path() + "/emu", Model());
    if (IsSkipped() || HasFatalFailure()) return;
    console::headless::Install(kLines);
    con_ = std::make_unique<PictureConsole>();
    dir_.Mkdir("T");
    UseCalculatorOnCom1(*con_, kLines, dir_.Path() + "/T", "T:\\", calc_->Wire());
  }
  void TearDown() override {
    LeaveCalculatorOnCom1();
    calc_.reset();
  }

  // The calculator's display of a picture: stored in PICT, shown without
  // menu or stack, the display frozen until a key.
  std::vector<std::string> CalculatorShows(const std::string& name) {
    EXPECT_TRUE(calc_->Run(name + " PICT STO { #0d #0d } PVIEW 7 FREEZE")) << calc_->LastOutput();
    std::vector<std::string> lcd = SteadyDisplay();
    calc_->Keys({"ON"});
    return lcd;
  }

  // The throttled calculator takes a moment to draw: the same pixels twice
  // in a row are what it shows.
  std::vector<std::string> SteadyDisplay() {
    std::vector<std::string> lcd;
    for (int i = 0; i < 20; ++i) {
      std::vector<std::string> again = calc_->Pixels();
      if (!again.empty() && again == lcd) break;
      lcd = again;
    }
    return lcd;
  }

  // GET of a variable from the calculator's server, into T:\.
  bool Fetch(const std::string& name) {
    con_->Type(name);
    con_->Keys("Enter");
    return ReceiveCommand() && TransferState.LastTransferOk;
  }

  bool Send(const std::string& name) {
    MarkedFiles[0] = {"T:\\", name};
    MarkedCount = 1;
    return SendMarkedFiles() && TransferState.LastTransferOk;
  }

  // BYTES on the calculator: its checksum (decimal) and size, as shown.
  std::string BytesOf(const std::string& name) {
    EXPECT_TRUE(calc_->Run("CLEAR '" + name + "' RCL BYTES")) << calc_->LastOutput();
    const std::regex form(R"(#\s*(\d+)d[\s\S]*?1:\s+([\d.]+))");
    for (int i = 0; i < 20; ++i) {
      std::smatch m;
      const std::string s = calc_->Screen();
      if (std::regex_search(s, m, form)) return "# " + m[1].str() + "d " + m[2].str();
    }
    return "no BYTES on the screen: " + calc_->Screen();
  }

  // What the details window gives for a file: "# 31536d 1098".
  static std::string DetailsOf(const std::string& dosPath) {
    bool found = false;
    hp48::ObjectReport r = ExamineDosFile(dosPath, found);
    std::string size = std::to_string(r.Nibbles / 2) + (r.Nibbles % 2 ? ".5" : "");
    return "# " + std::to_string(r.Crc) + "d " + size;
  }

  // The part of the calculator's 131 x 64 display a view from column left
  // shows in 78 columns and 92 rows.
  static std::vector<std::string> ViewOf(const std::vector<std::string>& lcd, size_t left) {
    std::vector<std::string> rows;
    for (size_t y = 0; y < 2 * (kLines - 4); ++y) {
      std::string row;
      for (size_t x = left; x < left + 78; ++x) row += y < lcd.size() && x < 131 ? lcd[y][x] : ' ';
      rows.push_back(row);
    }
    return rows;
  }

  TempDir dir_;
  std::unique_ptr<EmulatedCalculator> calc_;
  std::unique_ptr<PictureConsole> con_;
};

TEST_F(Hp48PictureInterop, DrawnThereShownHereEditedHereTakenThere) {
  ASSERT_TRUE(calc_->Run(kDrawing)) << calc_->LastOutput();
  const std::vector<std::string> drawn = CalculatorShows("P");
  ASSERT_EQ(drawn.size(), 64u) << calc_->Diagnostics();
  ASSERT_TRUE(calc_->StartBinaryServer()) << calc_->Diagnostics();
  KeyWatchdog dog(kCommandMs);
  ASSERT_TRUE(Fetch("P")) << con_->Dump();

  // The window at its opening (columns 0 to 77) and after End (53 to 130).
  con_->Pictures.clear();
  con_->Keys("End Esc");
  EXPECT_FALSE(ShowPicture("T:\\", "P"));
  ASSERT_GE(con_->Pictures.size(), 2u);
  EXPECT_EQ(con_->Pictures[0], ViewOf(drawn, 0));
  EXPECT_EQ(con_->Pictures[1], ViewOf(drawn, 53));

  // Two pixels turned over and saved as Q: the calculator takes Q as a
  // graphic, shows those pixels changed, and BYTES agrees with Alt I.
  const std::string p = dir_.Read("T/P");
  dir_.Write("T/Q", p);
  con_->Keys("Space Down Down Space S Esc");
  EXPECT_TRUE(ShowPicture("T:\\", "Q"));
  ASSERT_TRUE(Send("Q")) << con_->Dump();
  // A GROB made from a PNG, header and all, as G.
  image::Bitmap b = image::BlankBitmap(13, 3);
  for (uint32_t x = 0; x < 13; ++x) b.Set(x, x % 3);
  dir_.Write("T/G.PNG", image::EncodePng(b));
  con_->Keys("Esc");
  EXPECT_TRUE(ShowPicture("T:\\", "G.PNG"));
  dir_.Write("T/G", dir_.Read("T/G.GRO"));
  ASSERT_TRUE(Send("G")) << con_->Dump();
  dog.Disarm();
  EXPECT_FALSE(dog.Fired()) << "a command had to be stopped with Escape";

  calc_->Keys({"ON"});  // the server ends
  ASSERT_TRUE(calc_->WaitFor("HOME", 30)) << calc_->Screen();
  EXPECT_EQ(BytesOf("Q"), DetailsOf("T:\\Q"));
  EXPECT_EQ(BytesOf("G"), DetailsOf("T:\\G"));
  EXPECT_TRUE(calc_->Run("CLEAR G")) << calc_->LastOutput();
  EXPECT_NE(calc_->Screen().find("Graphic 13"), std::string::npos) << calc_->Screen();
  std::vector<std::string> edited = drawn;
  edited[0][0] = drawn[0][0] == '#' ? '.' : '#';
  edited[2][0] = drawn[2][0] == '#' ? '.' : '#';
  EXPECT_EQ(CalculatorShows("Q"), edited);
}

// LCD→ from its menu key (PRG GROB NXT, the second key) captures the
// display as it stood: the stack, the header and the menu. Fetched, the
// window shows it as the display showed it.
TEST_F(Hp48PictureInterop, ADisplayCaptureShowsAsTheDisplayStood) {
  ASSERT_TRUE(calc_->Run("CLEAR 12345 \"HELLO\"")) << calc_->LastOutput();
  ASSERT_TRUE(calc_->Keys({"PRG", "F5", "NXT"})) << calc_->LastOutput();
  const std::vector<std::string> shown = SteadyDisplay();
  ASSERT_EQ(shown.size(), 64u) << calc_->Diagnostics();
  ASSERT_TRUE(calc_->Keys({"F2"})) << calc_->LastOutput();
  ASSERT_TRUE(calc_->Run("'L' STO")) << calc_->LastOutput();
  ASSERT_TRUE(calc_->StartBinaryServer()) << calc_->Diagnostics();
  KeyWatchdog dog(kCommandMs);
  ASSERT_TRUE(Fetch("L")) << con_->Dump();
  dog.Disarm();
  con_->Pictures.clear();
  con_->Keys("End Esc");
  EXPECT_FALSE(ShowPicture("T:\\", "L"));
  ASSERT_GE(con_->Pictures.size(), 2u);
  EXPECT_EQ(con_->Pictures[0], ViewOf(shown, 0));
  EXPECT_EQ(con_->Pictures[1], ViewOf(shown, 53));
}

// The S series: a file longer than its object (the GX's picture as XSEND
// sent it, 00h padding after it) arrives as a string; saved by the window
// (the padding left out) it is a graphic, and so is a GROB made from a PNG
// with the header this program writes. On the SX (ROM J).
class Hp48PictureInteropSx : public Hp48PictureInterop {
 protected:
  const char* Model() const override { return "sx"; }
};

TEST_F(Hp48PictureInteropSx, TheSxTakesWhatTheWindowSaves) {
  dir_.Write("T/PAD", FixtureBytes("objects/PICT.HP"));
  dir_.Write("T/P", FixtureBytes("objects/PICT.HP"));
  con_->Keys("Space Space S Esc");
  EXPECT_TRUE(ShowPicture("T:\\", "P"));
  image::Bitmap b = image::BlankBitmap(9, 2);
  b.Set(0, 0);
  b.Set(8, 1);
  dir_.Write("T/G.PNG", image::EncodePng(b));
  con_->Keys("Esc");
  EXPECT_TRUE(ShowPicture("T:\\", "G.PNG"));
  dir_.Write("T/G", dir_.Read("T/G.GRO"));
  ASSERT_TRUE(calc_->StartBinaryServer()) << calc_->Diagnostics();
  KeyWatchdog dog(kCommandMs);
  for (const char* name : {"PAD", "P", "G"}) ASSERT_TRUE(Send(name)) << name << "\n" << con_->Dump();
  dog.Disarm();
  calc_->Keys({"ON"});
  ASSERT_TRUE(calc_->WaitFor("HOME", 30)) << calc_->Screen();
  EXPECT_EQ(BytesOf("P"), DetailsOf("T:\\P"));
  EXPECT_EQ(BytesOf("G"), DetailsOf("T:\\G"));
  EXPECT_TRUE(calc_->Run("CLEAR P PAD")) << calc_->LastOutput();
  const std::string shown = calc_->Screen();
  EXPECT_NE(shown.find("2:    Graphic 131"), std::string::npos) << shown;
  EXPECT_NE(shown.find("1: \"HPHP48-R"), std::string::npos) << shown;
}

}  // namespace
