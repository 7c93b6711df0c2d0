/*
 * Checks how HP48.INI becomes AppSettings and how it is saved again, by writing files to a
 * temporary drive and then looking at the settings, the DOS folder, the screen and the saved
 * bytes. PanelOf runs a call and gives the text of the error panel, empty when there was none. The
 * table tests call SetUp and TearDown by hand around a case, so that files and settings do not
 * carry over. Some save tests load a file first, the others fill AppSettings themselves.
 */
#include "shell/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "serial/names.h"
#include "settings_fixture.h"
#include "shell/folder_list.h"
#include "shell/main_screen.h"

namespace {

class SettingsTest : public SettingsFixture {};

// N counts the literal's closing NUL, hence N - 1. Taking the array by reference keeps embedded
// NULs, where a const char* would end at the first: Bytes("SET\0BAUD 9600") has 13 characters, not
// 3.
template <size_t N>
std::string Bytes(const char (&s)[N]) {
  return std::string(s, N - 1);
}

const std::string kGood = IniFile("D:\\HP", "COM2", "2400", "Ymodem", "128", "25");

// Replaces the text of line k, counted from 1, and keeps its line end. For k = 2 the loop runs
// once and start lands just behind the first CR LF. k must name one of the six lines: a find that
// fails returns npos, and adding 2 would wrap round to 1.
std::string WithLine(int k, const std::string& replacement) {
  std::string text = kGood;
  size_t start = 0;
  for (int i = 1; i < k; ++i) start = text.find("\r\n", start) + 2;
  size_t end = text.find("\r\n", start);
  return text.replace(start, end - start, replacement);
}

TEST_F(SettingsTest, AGoodFileFillsTheSettings) {
  WriteIni(kGood);
  EXPECT_EQ(PanelOf(LoadSettings), "");
  EXPECT_EQ(AppSettings.StartFolder, "D:\\START");
  EXPECT_EQ(AppSettings.CurrentFolder, "D:\\HP");
  EXPECT_EQ(AppSettings.ConfiguredFolder, "D:\\HP");
  EXPECT_EQ(AppSettings.Port, "COM2~");
  EXPECT_EQ(AppSettings.Speed, "2400~");
  EXPECT_EQ(AppSettings.Protocol, "Y~mod");
  EXPECT_EQ(AppSettings.Use1KBlocks, 0);
  EXPECT_EQ(AppSettings.ScreenLines, 25);
  EXPECT_EQ(dos::CurrentFolder(), "D:\\HP");
  EXPECT_TRUE(console::CursorVisible());
}

struct BadFileCase {
  const char* Name;
  std::string Bytes;
  const char* Panel;
};

TEST_F(SettingsTest, EachWrongOrMissingLineShowsItsCode) {
  const std::string big(1 << 20, 'x');
  const BadFileCase cases[] = {
      {"path keyword", WithLine(1, "SET PATHD:\\HP"), " dans HP48.INI ligne 2"},
      {"port keyword", WithLine(2, "SET PURT COM1"), " dans HP48.INI ligne 3"},
      {"baud keyword", WithLine(3, "SET BAUD"), " dans HP48.INI ligne 4"},
      {"mode keyword", WithLine(4, " SET MODE Xmodem"), " dans HP48.INI ligne 5"},
      {"size keyword", WithLine(5, "SET SIZ 1024"), " dans HP48.INI ligne 6"},
      {"line keyword", WithLine(6, "SET LINES 25"), " dans HP48.INI ligne 7"},
      {"small letters", WithLine(1, "set path D:\\HP"), " dans HP48.INI ligne 2"},
      {"another order", "SET PORT COM1\r\nSET PATH D:\\HP\r\n" + kGood.substr(kGood.find("SET BAUD")),
       " dans HP48.INI ligne 2"},
      {"empty file", "", " dans HP48.INI ligne 2"},
      {"five lines", kGood.substr(0, kGood.find("SET LINE")), " dans HP48.INI ligne 7"},
      {"three lines without the last line end", kGood.substr(0, kGood.find("\r\nSET MODE")), " dans HP48.INI ligne 5"},
      {"folder that does not exist", WithLine(1, "SET PATH D:\\NOPE"), " Répertoire incorrecte"},
      {"drive that does not exist", WithLine(1, "SET PATH Q:\\"), " Répertoire incorrecte"},
      {"NUL in a keyword", WithLine(3, Bytes("SET\0BAUD 9600")), " dans HP48.INI ligne 4"},
      {"NUL in the folder", WithLine(1, Bytes("SET PATH D:\\HP\0X")), " Répertoire incorrecte"},
      {"binary bytes", Bytes("\xFF\xFE\x00\x01HPHP48-W\x9D\x2D\r\n\n\n\x1A"), " dans HP48.INI ligne 2"},
      {"a megabyte line", WithLine(2, big), " dans HP48.INI ligne 3"},
      {"a megabyte folder", WithLine(1, "SET PATH " + big), " Répertoire incorrecte"},
      {"a megabyte without line end", big, " dans HP48.INI ligne 2"},
  };
  for (const BadFileCase& c : cases) {
    // gtest has already called SetUp before the body and calls TearDown after it, so the fixture
    // meets two SetUps at the first case and two TearDowns at the last and must allow for both.
    SetUp();
    WriteIni(c.Bytes);
    EXPECT_EQ(PanelOf(LoadSettings), c.Panel) << c.Name;
    TearDown();
  }
}

// The file exists, but in HP, so a search there would find it and fail the test. On a drawn main
// screen the two corners would hold the list's frame and the background shade.
TEST_F(SettingsTest, WithoutTheFileTheProgramStopsBeforeDrawing) {
  WriteIni(kGood, "HP");  // not in the start folder
  EXPECT_EQ(PanelOf(LoadSettings), " HP48.INI inexistant !");
  // The panel lies over the screen as it was: nothing of the main screen.
  EXPECT_EQ(hc().CharAt(1, 1), ' ');
  EXPECT_EQ(hc().CharAt(80, 25), ' ');
}

// The key is queued beforehand because the panel waits for one. It is still there afterwards: the
// wait looks at the key without taking it, so KeyPressed stays true.
TEST_F(SettingsTest, AFatalCodeEndsWithExitCodeOneAfterAKey) {
  hc().Keys("Enter");
  try {
    LoadSettings();
    ADD_FAILURE() << "returned without HP48.INI";
  } catch (const base::ProgramExit& e) {
    EXPECT_EQ(e.Code, 1);
  }
  EXPECT_TRUE(console::KeyPressed());
}

// Once the program has ended the panel is gone: standard error says which
// file was looked at and what was wrong with it.
TEST_F(SettingsTest, AFatalCodeLeavesItsReasonForStandardError) {
  const std::string ini = drive_.Path() + "/START/HP48.INI";
  const struct {
    const char* Name;
    const char* Where;  // the file HP48.INI is written in, "" for none
    std::string Bytes;
    std::vector<std::string> Says;
  } cases[] = {
      {"no file", "", "", {"vorlane : erreur 1 : HP48.INI inexistant !\n", "cherché ici : " + ini, "vorlane --help"}},
      {"wrong third line",
       "START",
       WithLine(3, "SET BAUDS 9600"),
       {"vorlane : erreur 4 : dans HP48.INI ligne 4\n", "fichier : " + ini,
        "la ligne 3 doit commencer par « SET BAUD »", "vorlane --help"}},
      {"folder that does not exist",
       "START",
       WithLine(1, "SET PATH D:\\NOPE"),
       {"vorlane : erreur 8 : Répertoire incorrecte\n", "SET PATH n'existe pas ou ne peut être lu : D:\\NOPE",
        "fichier : " + ini}},
  };
  for (const auto& c : cases) {
    SetUp();
    // An empty Where must skip the call: WriteIni takes an empty folder as the root of the drive
    // and would write a file there.
    if (*c.Where) WriteIni(c.Bytes, c.Where);
    hc().Keys("Enter");
    std::string message;
    try {
      LoadSettings();
      ADD_FAILURE() << c.Name << ": returned";
    } catch (const base::ProgramExit& e) {
      EXPECT_EQ(e.Code, 1) << c.Name;
      message = e.Message;
    }
    for (const std::string& part : c.Says)
      EXPECT_NE(message.find(part), std::string::npos) << c.Name << ": " << part << "\nin: " << message;
    EXPECT_EQ(message.back(), '\n') << c.Name;
    TearDown();
  }
}

struct ReadingCase {
  const char* Name;
  std::string Bytes;
  std::string Port, Speed, Protocol;
  int Use1K, Lines;
};

// The port is taken from the fourth character, so XYZ2 is COM2 and CO leaves a blank. The speed is
// cut to four characters, 19200 giving 1920. The first letter picks the protocol, and of the sizes
// tried only 128 turns 1K blocks off. The line counts 30 and 50 are taken, 29 and 51 are not; "3/"
// makes 29 because / lies one below 0 in ASCII: 3 * 10 - 1.
TEST_F(SettingsTest, ValuesAreReadLeniently) {
  const ReadingCase cases[] = {
      {"as written", IniFile("D:\\HP"), "COM1~", "9600~", "X~mod", 1, 25},
      {"COM3", IniFile("D:\\HP", "COM3"), "COM3~", "9600~", "X~mod", 1, 25},
      {"other letters before the digit", IniFile("D:\\HP", "XYZ2"), "COM2~", "9600~", "X~mod", 1, 25},
      {"19200", IniFile("D:\\HP", "COM1", "19200"), "COM1~", "1920~", "X~mod", 1, 25},
      {"zmodem", IniFile("D:\\HP", "COM1", "9600", "zmodem"), "COM1~", "9600~", "z~mod", 1, 25},
      {"size 256", IniFile("D:\\HP", "COM1", "9600", "Xmodem", "256"), "COM1~", "9600~", "X~mod", 1, 25},
      {"size 1K", IniFile("D:\\HP", "COM1", "9600", "Xmodem", "1K"), "COM1~", "9600~", "X~mod", 1, 25},
      {"size 128", IniFile("D:\\HP", "COM1", "9600", "Xmodem", "128"), "COM1~", "9600~", "X~mod", 0, 25},
      {"lines 43", IniFile("D:\\HP", "COM1", "9600", "Xmodem", "1024", "43"), "COM1~", "9600~", "X~mod", 1, 43},
      {"lines 50", IniFile("D:\\HP", "COM2", "1200", "Ymodem", "128", "50"), "COM2~", "1200~", "Y~mod", 0, 50},
      {"LF line ends", IniFile("D:\\HP", "COM2", "4800", "Ymodem", "128", "25", "\n"), "COM2~", "4800~", "Y~mod", 0,
       25},
      {"lines after the sixth", IniFile("D:\\HP") + "\x01\x02 whatever\r\n", "COM1~", "9600~", "X~mod", 1, 25},
      {"short port line", IniFile("D:\\HP", "CO"), "COM ~", "9600~", "X~mod", 1, 25},
      // Line counts the layout cannot take give 25.
      {"lines 30", IniFile("D:\\HP", "COM1", "9600", "Xmodem", "1024", "30"), "COM1~", "9600~", "X~mod", 1, 30},
      {"lines 00", IniFile("D:\\HP", "COM1", "9600", "Xmodem", "1024", "00"), "COM1~", "9600~", "X~mod", 1, 25},
      {"lines 1", IniFile("D:\\HP", "COM1", "9600", "Xmodem", "1024", "1"), "COM1~", "9600~", "X~mod", 1, 25},
      {"lines 24", IniFile("D:\\HP", "COM1", "9600", "Xmodem", "1024", "24"), "COM1~", "9600~", "X~mod", 1, 25},
      {"lines 51", IniFile("D:\\HP", "COM1", "9600", "Xmodem", "1024", "51"), "COM1~", "9600~", "X~mod", 1, 25},
      {"lines 99", IniFile("D:\\HP", "COM1", "9600", "Xmodem", "1024", "99"), "COM1~", "9600~", "X~mod", 1, 25},
      {"lines xx", IniFile("D:\\HP", "COM1", "9600", "Xmodem", "1024", "xx"), "COM1~", "9600~", "X~mod", 1, 25},
      {"lines 3/ (29 by the digit sums)", IniFile("D:\\HP", "COM1", "9600", "Xmodem", "1024", "3/"), "COM1~", "9600~",
       "X~mod", 1, 25},
      {"empty line count", IniFile("D:\\HP", "COM1", "9600", "Xmodem", "1024", ""), "COM1~", "9600~", "X~mod", 1, 25},
      {"Kermit", IniFile("D:\\HP", "COM1", "9600", "Kermit"), "COM1~", "9600~", "K~erm", 1, 25},
      {"any word of K", IniFile("D:\\HP", "COM1", "9600", "Kmodem"), "COM1~", "9600~", "K~erm", 1, 25},
      // Either case names the mode: "kermit" is Kermit, not a mode no command knows.
      {"kermit in small letters", IniFile("D:\\HP", "COM1", "9600", "kermit"), "COM1~", "9600~", "K~erm", 1, 25},
      {"ymodem in small letters", IniFile("D:\\HP", "COM1", "9600", "ymodem"), "COM1~", "9600~", "Y~mod", 1, 25},
  };
  for (const ReadingCase& c : cases) {
    SetUp();
    WriteIni(c.Bytes);
    EXPECT_EQ(PanelOf(LoadSettings), "") << c.Name;
    EXPECT_EQ(AppSettings.Port, c.Port) << c.Name;
    EXPECT_EQ(AppSettings.Speed, c.Speed) << c.Name;
    EXPECT_EQ(AppSettings.Protocol, c.Protocol) << c.Name;
    EXPECT_EQ(AppSettings.Use1KBlocks, c.Use1K) << c.Name;
    EXPECT_EQ(AppSettings.ScreenLines, c.Lines) << c.Name;
    // A layout of 30 or 43 lines runs in the 50-row text mode and leaves the rows below it unused.
    EXPECT_EQ(console::ScreenRows(), c.Lines == 25 ? 25 : 50) << c.Name;
    // The folder list ends on the last row of the layout, below the panel.
    DrawMainScreen();
    EXPECT_EQ(hc().CharAt(1, c.Lines), 200) << c.Name;  // ╚
    EXPECT_EQ(hc().CharAt(1, 8), 186) << c.Name;        // ║
    EXPECT_EQ(drive_.Read("START/HP48.INI"), c.Bytes) << c.Name;
    TearDown();
  }
}

// "SET PORT /dev/ttyUSB0" names COM1's device (not a port "COMv"); the
// panel shows COM1 and the line is written back as it was.
TEST_F(SettingsTest, ADevicePathInSetPortIsCom1sDevice) {
  unsetenv("VORLANE_COM1");
  const struct {
    const char* Value;
    const char* Port;
    const char* Device;
  } cases[] = {
      {"/dev/ttyUSB0", "COM1~", "/dev/ttyUSB0"},
      {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", "COM1~", "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"},
      {"COM2", "COM2~", "/dev/ttyS0"},  // and a later COMn line forgets the path
  };
  // The COM2 row can show that the path is forgotten just because rows with a path ran before it,
  // so it must stay last.
  for (const auto& c : cases) {
    SetUp();
    const std::string ini = IniFile("D:\\HP", c.Value);
    WriteIni(ini);
    ASSERT_EQ(PanelOf(LoadSettings), "") << c.Value;
    DrawMainScreen();
    DrawStatusPanel();
    EXPECT_EQ(AppSettings.Port, c.Port) << c.Value;
    EXPECT_EQ(PortNamingOf(1, "/nonexistent").Device, c.Device) << c.Value;
    // 20 columns: 13 for the label, 4 for the port without its ~, and 3 for a blank and the first
    // two digits of the speed.
    EXPECT_EQ(hc().TextAt(28, 7, 20), std::string(" Transfert : ") + std::string(c.Port).substr(0, 4) + " 96")
        << c.Value;
    EXPECT_TRUE(SaveSettings(AppSettings.ScreenLines)) << c.Value;
    EXPECT_EQ(drive_.Read("START/HP48.INI"), ini) << c.Value;
    TearDown();
  }
  // Port names are kept outside AppSettings, so they are dropped here lest later tests inherit
  // them.
  ForgetPortNames();
}

// With a relative SET PATH, CurrentFolder keeps the word as written while DOS reports the full
// path. The root as start folder is stored as "D:", without a backslash.
TEST_F(SettingsTest, TheFolderIsCutTo79AndMayBeRelative) {
  WriteIni(IniFile("JEUX"), "");
  drive_.Mkdir("JEUX");
  StartIn("");
  EXPECT_EQ(PanelOf(LoadSettings), "");
  EXPECT_EQ(AppSettings.StartFolder, "D:");
  EXPECT_EQ(AppSettings.CurrentFolder, "JEUX");
  EXPECT_EQ(dos::CurrentFolder(), "D:\\JEUX");

  SetUp();
  std::string deep = "D:\\" + std::string(76, 'A') + "BCDEF";
  WriteIni(IniFile(deep));
  EXPECT_EQ(PanelOf(LoadSettings), " Répertoire incorrecte");
  EXPECT_EQ(AppSettings.CurrentFolder, deep.substr(0, 79));
}

TEST_F(SettingsTest, AFolderOnAnotherDriveMakesThatDriveCurrent) {
  TempDir other;
  other.Mkdir("HP");
  setenv("VORLANE_DRIVE_E", other.Path().c_str(), 1);
  StartIn("START");
  WriteIni(IniFile("E:\\HP"));
  EXPECT_EQ(PanelOf(LoadSettings), "");
  EXPECT_EQ(dos::CurrentDrive(), 'E');
  EXPECT_EQ(dos::CurrentFolder(), "E:\\HP");
  EXPECT_EQ(AppSettings.StartFolder, "D:\\START");
}

// The second case changes nearly everything it reads: XYZ2 becomes COM2, 24000 is cut to 2400,
// ymodem gets its capital, 256 becomes 1024, LF becomes CR LF and the extra line is dropped. The
// size comes back as 128 or 1024 because AppSettings holds just a flag.
TEST_F(SettingsTest, SaveSettingsRightAfterStartWritesBackWhatWasRead) {
  const struct {
    const char* Name;
    std::string Read, Written;
  } cases[] = {
      {"as written", kGood, kGood},
      {"normalised values", IniFile("D:\\HP", "XYZ2", "24000", "ymodem", "256", "43", "\n") + "extra\n",
       IniFile("D:\\HP", "COM2", "2400", "Ymodem", "1024", "43")},
      {"size 128 and 50 lines", IniFile("D:\\HP", "COM1", "1200", "Xmodem", "128", "50"),
       IniFile("D:\\HP", "COM1", "1200", "Xmodem", "128", "50")},
      {"Kermit", IniFile("D:\\HP", "COM2", "4800", "Kermit", "128", "25"),
       IniFile("D:\\HP", "COM2", "4800", "Kermit", "128", "25")},
      {"Kermit from its letter", IniFile("D:\\HP", "COM2", "4800", "K", "1024", "25"),
       IniFile("D:\\HP", "COM2", "4800", "Kermit", "1024", "25")},
  };
  for (const auto& c : cases) {
    SetUp();
    WriteIni(c.Read);
    ASSERT_EQ(PanelOf(LoadSettings), "") << c.Name;
    EXPECT_TRUE(SaveSettings(AppSettings.ScreenLines)) << c.Name;
    EXPECT_EQ(drive_.Read("START/HP48.INI"), c.Written) << c.Name;
    TearDown();
  }
}

// After the load the user has moved to HP\JEUX and changed the transfer settings. The file must
// still go to StartFolder and name ConfiguredFolder; a save by current folder would land in
// HP\JEUX.
TEST_F(SettingsTest, SaveSettingsWritesIntoTheStartFolderWithTheConfiguredPath) {
  WriteIni(kGood);
  ASSERT_EQ(PanelOf(LoadSettings), "");
  ASSERT_EQ(dos::ChangeFolder("D:\\HP\\JEUX"), dos::Ok);
  AppSettings.CurrentFolder = "D:\\HP\\JEUX";
  AppSettings.Port = "COM1~";
  AppSettings.Speed = "9600~";
  AppSettings.Protocol = "X~mod";
  AppSettings.Use1KBlocks = 1;
  EXPECT_TRUE(SaveSettings(50));
  EXPECT_EQ(AppSettings.ScreenLines, 25) << "a new line count waits for the next start";
  EXPECT_EQ(drive_.Read("START/HP48.INI"), IniFile("D:\\HP", "COM1", "9600", "Xmodem", "1024", "50"));
  EXPECT_FALSE(drive_.Exists("HP/JEUX/HP48.INI"));
}

// 30 gets no SET LINE, whereas 25, 43 and 50 are written in the tests above. Port, speed and
// protocol come from the fixture and are expected as COM1, 9600 and Xmodem.
TEST_F(SettingsTest, AnotherLineCountWritesFiveLines) {
  AppSettings.StartFolder = "D:\\START";
  AppSettings.ConfiguredFolder = "D:\\HP";
  AppSettings.Use1KBlocks = 1;
  EXPECT_TRUE(SaveSettings(30));
  std::string five = IniFile("D:\\HP");
  EXPECT_EQ(drive_.Read("START/HP48.INI"), five.substr(0, five.find("SET LINE")));
}

// Unlike the fatal codes of the load, this panel returns to the caller, with false. The first call
// checks the result and the key, the second takes the panel's text through PanelOf.
TEST_F(SettingsTest, SaveSettingsThatCannotCreateShowsCode11AndReturns) {
  AppSettings.StartFolder = "D:\\GONE";
  hc().Keys("Enter");
  EXPECT_FALSE(SaveSettings(25));
  EXPECT_TRUE(console::KeyPressed()) << "the key that closed the panel stays";
  AppSettings.StartFolder = "D:\\GONE";
  EXPECT_EQ(PanelOf([] { SaveSettings(25); }), " Plus de  PLACE DISQUE");
}

// Here the file can be created and the write itself fails, which throws FatalError instead of
// returning false.
TEST_F(SettingsTest, AWriteFailureInTheMiddleStopsTheProgram) {
  AppSettings.StartFolder = "D:\\START";
  AppSettings.ConfiguredFolder = "D:\\HP";
  dos::SetWriteLimit(20);
  EXPECT_THROW(SaveSettings(25), base::FatalError);
}

// HP48.INI as a link to the user's own file, and a file of the user's named
// as a work file would be: the save replaces the link's target, keeps its
// permission bits, and leaves the link and that file as they were.
TEST_F(SettingsTest, SaveSettingsReplacesTheTargetOfALinkAndNothingElse) {
  const std::string target = drive_.Write("dotfiles/hp48.ini", IniFile("D:\\HP"));
  // 0600 is narrower than the bits a new file usually gets, so a save that loses the old bits is
  // noticed.
  chmod(target.c_str(), 0600);
  // A relative link target is resolved from the link's own folder, START, not from the working
  // directory of the test.
  ASSERT_EQ(symlink("../dotfiles/hp48.ini", (drive_.Path() + "/START/HP48.INI").c_str()), 0);
  drive_.Write("START/HP48.$$$", "notes");
  AppSettings.StartFolder = "D:\\START";
  AppSettings.ConfiguredFolder = "D:\\HP\\JEUX";
  AppSettings.Use1KBlocks = 1;
  EXPECT_TRUE(SaveSettings(25));
  EXPECT_TRUE(std::filesystem::is_symlink(drive_.Path() + "/START/HP48.INI"));
  EXPECT_EQ(drive_.Read("dotfiles/hp48.ini"), IniFile("D:\\HP\\JEUX"));
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(drive_.Read("START/HP48.$$$"), "notes");
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(drive_.Path() + "/dotfiles")) entries += e.exists() ? 1 : 0;
  EXPECT_EQ(entries, 1u) << "a work file left beside the target";
}

}  // namespace
