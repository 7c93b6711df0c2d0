// Alt V against the calculator itself: a list, a real matrix, a program, a
// unit and an algebraic
// made on the emulated GX of ../shared/hp48emu, fetched from its Kermit
// server as the main screen's PgDn fetches them, show in the element tree
// the values the calculator's own stack display shows. Skipped when the
// emulator harness is not there.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/cp437.h"
#include "calculator_on_com1.h"
#include "console/headless/headless.h"
#include "dos/dos.h"
#include "hp48/elements.h"
#include "screen/settings.h"
#include "screen/window.h"
#include "serial/serial.h"
#include "support/calculator_start.h"
#include "support/hp48_calculator.h"
#include "support/pty_peer.h"
#include "support/tempdir.h"
#include "transfer/commands.h"
#include "transfer/session.h"

namespace {

std::string Squeeze(const std::string& s) {
  std::string t = std::regex_replace(s, std::regex("\\s+"), " ");
  if (!t.empty() && t.front() == ' ') t.erase(0, 1);
  if (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// Level 1 of the calculator's stack as its screen shows it: from "1:" to
// the menu line, on one line.
std::string LevelOne(const std::string& screen) {
  std::istringstream in(screen);
  std::string line, out;
  bool on = false;
  while (std::getline(in, line)) {
    if (line.rfind("1:", 0) == 0) {
      on = true;
      line.erase(0, 2);
    } else if (on && line.find('[') == 0) {
      break;
    }
    if (on) out += " " + line;
  }
  return Squeeze(out);
}

// The object as the stack writes it on one line, from the tree's rows:
// a list's elements in braces, a matrix's rows in brackets, a program's
// elements (its « and » among them) one after the other, a unit or an
// algebraic as its row's value.
std::string StackForm(const std::string& file) {
  hp48::Nibbles n{reinterpret_cast<const uint8_t*>(file.data()) + 8, (file.size() - 8) * 2};
  hp48::ElementReader reader(n);
  hp48::ElementRow row, top;
  std::string inner;
  bool first = true;
  while (reader.Next(row)) {
    if (first) {
      top = row;
      first = false;
      continue;
    }
    if (row.Depth == 1) inner += " " + base::ToUtf8(hp48::RowValue(n, row), false);
  }
  if (reader.Fault().Damaged() || first) return "damaged: " + hp48::DamageText(reader.Fault());
  switch (top.ObjectType) {
    case hp48::Type::List: return Squeeze("{" + inner + " }");
    case hp48::Type::Array: return Squeeze("[" + inner.substr(1) + "]");
    case hp48::Type::Algebraic:
    case hp48::Type::Unit: return base::ToUtf8(hp48::RowValue(n, top), false);
    default:
      // A quoted name lies between two quote marks of its own: ' X ' is 'X'.
      return Squeeze(std::regex_replace(inner, std::regex("' (\\S+) '"), "'$1'"));
  }
}

// Keys from the script first; a wait for a key with none left (the
// outcome kept until a key) gets a blank.
class AnsweringConsole : public console::headless::HeadlessConsole {
 public:
  void PollInput(int timeoutMs, bool blocking) override {
    if (blocking && KeysLeft() == 0) Keys("Space");
    HeadlessConsole::PollInput(timeoutMs, blocking);
  }
};

class Hp48ViewInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    StartCalculator(calc_, dir_.Path() + "/emu", "gx");
    if (IsSkipped() || HasFatalFailure()) return;
    console::headless::Install(25);
    con_ = std::make_unique<AnsweringConsole>();
    dir_.Mkdir("T");
    UseCalculatorOnCom1(*con_, 25, dir_.Path() + "/T", "T:\\", calc_->Wire());
  }
  void TearDown() override {
    LeaveCalculatorOnCom1();
    calc_.reset();
  }

  TempDir dir_;
  std::unique_ptr<EmulatedCalculator> calc_;
  std::unique_ptr<AnsweringConsole> con_;
};

TEST_F(Hp48ViewInterop, ListMatrixAndProgramShowAsTheCalculatorShowsThem) {
  struct {
    const char* Name;
    const char* Typed;
  } objects[] = {
      {"L", "{ 1.5 \"A\" (2,3) 'X' # 255d 1000000000000 .0025 }"},
      {"M", "[[ 1 2.5 ][ 3 .001 ]]"},
      {"P", "« 1 2 + DUP 'X' STO »"},
      {"U", "2.5_km/s"},
      // Short enough for one line of the stack: a longer one is cut anywhere.
      {"A", "'SIN(X)-2*(Y-Z)/X'"},
      {"B", "'-ABS(X-Y)/(2*Z)'"},
  };
  // Each made, stored and recalled on one command line, the stack then
  // read once the calculator is idle. A program shows over several lines
  // while it is edited, so its line is not checked as typed: its store and
  // recall go on a line of their own, which is.
  std::vector<std::string> shown;
  for (const auto& o : objects) {
    const std::string kept = std::string("'") + o.Name + "' STO '" + o.Name + "' RCL";
    if (std::string(o.Typed).find("\xc2\xab") != std::string::npos) {
      ASSERT_TRUE(calc_->Run(std::string("CLEAR ") + o.Typed)) << calc_->Screen();
      ASSERT_TRUE(calc_->Run(kept)) << calc_->Screen();
    } else {
      ASSERT_TRUE(calc_->Run(std::string("CLEAR ") + o.Typed + " " + kept)) << calc_->Screen();
    }
    ASSERT_TRUE(calc_->WaitIdle(30)) << calc_->Screen();
    shown.push_back(LevelOne(calc_->Screen()));
  }
  ASSERT_TRUE(calc_->Run("CLEAR")) << calc_->Screen();
  ASSERT_TRUE(calc_->StartBinaryServer()) << calc_->Diagnostics();
  KeyWatchdog dog(90000);
  for (size_t i = 0; i < std::size(objects); ++i) {
    con_->Type(objects[i].Name);
    con_->Keys("Enter");
    ASSERT_TRUE(ReceiveCommand());
    ASSERT_TRUE(TransferState.LastTransferOk) << con_->Dump();
    EXPECT_EQ(StackForm(dir_.Read(std::string("T/") + objects[i].Name)), shown[i]) << objects[i].Typed;
  }
  dog.Disarm();
  EXPECT_FALSE(dog.Fired()) << "a command had to be stopped with Escape";
}

// The rows of a file, as the viewer shows them (UTF-8).
std::vector<std::string> Rows(const std::string& file) {
  hp48::Nibbles n{reinterpret_cast<const uint8_t*>(file.data()) + 8, (file.size() - 8) * 2};
  hp48::ElementReader reader(n);
  hp48::ElementRow row;
  std::vector<std::string> rows;
  while (reader.Next(row)) rows.push_back(base::ToUtf8(hp48::RowText(n, row), false));
  if (reader.Fault().Damaged()) rows.push_back("damaged: " + hp48::DamageText(reader.Fault()));
  return rows;
}

// The calculator's ARCHIVE sends its HOME as a backup object: the tree
// shows the directory inside it (its hidden entry of no name first), with
// the variables stored there.
TEST_F(Hp48ViewInterop, ArchiveOfHomeShowsItsVariables) {
  ASSERT_TRUE(calc_->Run("5 'AV' STO")) << calc_->Screen();
  ASSERT_TRUE(calc_->Run("\"QZ\" 'BV' STO")) << calc_->Screen();
  ASSERT_TRUE(calc_->Run("35 NEG SF")) << calc_->Screen();
  KeyWatchdog dog(90000);
  bool typed = false;
  std::thread user([&] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    typed = calc_->Run(":IO:HB ARCHIVE");
  });
  con_->Keys("Enter");
  const bool ran = ReceiveCommand();
  user.join();
  ASSERT_TRUE(typed) << calc_->LastOutput();
  ASSERT_TRUE(ran);
  ASSERT_TRUE(TransferState.LastTransferOk) << con_->Dump();
  std::vector<std::string> rows = Rows(dir_.Read("T/HB"));
  ASSERT_GE(rows.size(), 6u);
  // ARCHIVE names the backup of HOME so, whatever the file's name.
  EXPECT_EQ(rows[0], "Sauvegarde  HOMEDIR");
  EXPECT_EQ(rows[1], "  Répertoire");
  std::string all;
  for (const std::string& r : rows) all += r + "\n";
  EXPECT_NE(all.find("    Variable  AV\n      Réel  5\n"), std::string::npos) << all;
  EXPECT_NE(all.find("    Variable  BV\n      Chaîne  \"QZ\"\n"), std::string::npos) << all;
  EXPECT_EQ(all.find("damaged"), std::string::npos) << all;
  EXPECT_EQ(all.find("Illisible"), std::string::npos) << all;
  dog.Disarm();
  EXPECT_FALSE(dog.Fired()) << "a command had to be stopped with Escape";
}

}  // namespace
