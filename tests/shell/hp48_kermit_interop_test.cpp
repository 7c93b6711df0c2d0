// Kermit mode against the calculator itself: the HP48GX ROM in the emulator
// of ../shared/hp48emu, its serial port as COM1, the commands run as the
// main screen runs them (PgUp, PgDn, Alt D, Alt F). Skipped when the
// emulator harness is not there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base/cp437.h"
#include "calculator_on_com1.h"
#include "console/headless/headless.h"
#include "dos/dos.h"
#include "hp48/directory_list.h"
#include "hp48/object.h"
#include "support/calculator_start.h"
#include "support/hp48_calculator.h"
#include "screen/settings.h"
#include "screen/window.h"
#include "serial/serial.h"
#include "support/pty_peer.h"
#include "support/tempdir.h"
#include "transfer/commands.h"
#include "transfer/kermit/commands.h"
#include "transfer/kermit/kermit.h"
#include "transfer/session.h"

namespace {

// Keys from the script first; when the program waits for a key and none is
// left (an outcome kept until a key, the next page of a listing) it gets a
// blank. The screen is kept at every wait for a key.
class AnsweringConsole : public console::headless::HeadlessConsole {
 public:
  std::vector<std::string> Screens;
  void PollInput(int timeoutMs, bool blocking) override {
    if (blocking) Screens.push_back(Dump());
    if (blocking && KeysLeft() == 0) Keys("Space");
    HeadlessConsole::PollInput(timeoutMs, blocking);
  }
  bool Showed(const std::string& text) const {
    for (const std::string& s : Screens)
      if (s.find(text) != std::string::npos) return true;
    return Dump().find(text) != std::string::npos;
  }
};

// A string object as the calculator stores it in binary mode: the header
// of this ROM (revision R), the prolog 02A2Ch and the length in nibbles
// (both five nibbles, low nibble first), then the characters.
std::string StringObject(const std::string& chars, char rom = 'R') {
  uint64_t v = 0x02A2C | (static_cast<uint64_t>(5 + 2 * chars.size()) << 20);
  std::string o = std::string("HPHP48-") + rom;
  for (int i = 0; i < 5; ++i) o += static_cast<char>((v >> (8 * i)) & 0xFF);
  return o + chars;
}

std::string AllByteValues() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

// Long enough for any of these exchanges at the calculator's own pace;
// Escape then ends the wait as a user would.
constexpr int kCommandMs = 90000;

class Hp48KermitInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    StartCalculator(calc_, dir_.Path() + "/emu", Model());
    if (IsSkipped() || HasFatalFailure()) return;
    console::headless::Install(25);
    con_ = std::make_unique<AnsweringConsole>();
    dir_.Mkdir("T/SND");
    dir_.Mkdir("T/RCV");
    UseCalculatorOnCom1(*con_, 25, dir_.Path() + "/T", "T:\\RCV", calc_->Wire());
  }
  void TearDown() override {
    LeaveCalculatorOnCom1();
    calc_.reset();
  }
  virtual std::string Model() const { return "gx"; }
  void BackupAndRestore();
  // The command's lines, for failure messages.
  std::string Shown() const { return con_->Dump(); }
  std::string Received(const std::string& name) const { return dir_.Read("T/RCV/" + name); }

  TempDir dir_;
  std::unique_ptr<EmulatedCalculator> calc_;
  std::unique_ptr<AnsweringConsole> con_;
};

// PgUp sends the marked file (every byte value, so every kind of prefixing
// is crossed both ways); PgDn with its name GETs it back from the server,
// byte for byte the file sent; a name the calculator does not hold ends in
// its error packet, shown.
TEST_F(Hp48KermitInterop, SendThenGetBackTheSameBytes) {
  ASSERT_TRUE(calc_->StartBinaryServer()) << calc_->Diagnostics();
  const std::string object = StringObject(AllByteValues());
  dir_.Write("T/SND/ALLBYTES.OBJ", object);
  MarkedFiles[0] = {"T:\\SND", "ALLBYTES.OBJ"};
  MarkedCount = 1;
  KeyWatchdog dog(kCommandMs);
  ASSERT_TRUE(SendMarkedFiles());
  EXPECT_TRUE(TransferState.LastTransferOk) << Shown();

  con_->Type("ALLBYTES.OBJ");
  con_->Keys("Enter");
  ASSERT_TRUE(ReceiveCommand());
  EXPECT_TRUE(TransferState.LastTransferOk) << Shown();
  EXPECT_TRUE(Received("ALLBYTES.OBJ") == object) << "the file that came back differs";

  con_->Type("NOSUCH");
  con_->Keys("Enter");
  ASSERT_TRUE(ReceiveCommand());
  EXPECT_FALSE(TransferState.LastTransferOk);
  EXPECT_TRUE(con_->Showed("Undefined Name")) << Shown();
  EXPECT_FALSE(dir_.Exists("T/RCV/NOSUCH"));
  dog.Disarm();
  EXPECT_FALSE(dog.Fired()) << "a command had to be stopped with Escape";
}

// Alt D lists the calculator's variables (the path on top), Alt F ends
// its server; then PgDn without a name takes what the
// calculator's own SEND sends.
TEST_F(Hp48KermitInterop, DirectoryFinishThenTheCalculatorSends) {
  ASSERT_TRUE(calc_->Run("\"HELLO\" 'KV' STO")) << calc_->Screen();
  ASSERT_TRUE(calc_->StartBinaryServer()) << calc_->Diagnostics();
  KeyWatchdog dog(kCommandMs);
  con_->Keys("Esc");  // the list, once shown, ends
  ASSERT_TRUE(RemoteDirectoryCommand());
  EXPECT_TRUE(TransferState.LastTransferOk) << Shown();
  EXPECT_TRUE(con_->Showed("{ HOME }")) << Shown();
  EXPECT_TRUE(con_->Showed(" KV ")) << Shown();

  ASSERT_TRUE(FinishServerCommand());
  EXPECT_TRUE(TransferState.LastTransferOk) << Shown();
  bool ended = false;
  for (int i = 0; i < 20 && !ended; ++i) {
    ended = calc_->Screen().find("Awaiting Server") == std::string::npos;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  ASSERT_TRUE(ended) << calc_->LastOutput();

  // The calculator's SEND is typed once our side waits.
  bool typed = false;
  std::thread user([&] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    typed = calc_->Run("'KV' SEND");
  });
  con_->Keys("Enter");
  bool ran = ReceiveCommand();
  user.join();
  ASSERT_TRUE(typed) << calc_->LastOutput();
  ASSERT_TRUE(ran);
  EXPECT_TRUE(TransferState.LastTransferOk) << Shown();
  EXPECT_TRUE(Received("KV") == StringObject("HELLO")) << "KV as received: " << Received("KV").size() << " bytes";
  dog.Disarm();
  EXPECT_FALSE(dog.Fired()) << "a command had to be stopped with Escape";
}

// Server mode with the calculator as its client, everything typed on the
// calculator: SEND, KGET, then a backup with ARCHIVE to :IO:, changes, and
// RESTORE of it fetched back, which brings the archived state back. Escape ends
// server mode.
void Hp48KermitInterop::BackupAndRestore() {
  ASSERT_TRUE(calc_->Run("35 NEG SF")) << calc_->Screen();
  ASSERT_TRUE(calc_->Run("1 'KEPT' STO 2 'GONE' STO")) << calc_->Screen();
  dir_.Write("T/RCV/FROMPC", StringObject("from the PC", Model() == "sx" ? 'J' : 'R'));
  bool steps = false;
  std::string failed;
  std::thread user([&] {
    auto step = [&](const std::string& line) {
      if (!failed.empty()) return;
      if (!calc_->Run(line) || !calc_->WaitIdle(180)) failed = line + ":\n" + calc_->Screen();
    };
    std::this_thread::sleep_for(std::chrono::seconds(1));
    step("'KEPT' SEND");
    step("'FROMPC' KGET");
    step(":IO:BK ARCHIVE");
    step("3 'NEW' STO 'GONE' PURGE");
    // This ROM answers :IO:BK RESTORE with "Bad Argument Type": the backup
    // is fetched first, then restored from the stack.
    step("'BK' KGET");
    step("'BK' RCL RESTORE");
    steps = failed.empty();
    console::PushKey(0x011B);
  });
  KeyWatchdog dog(600000);
  const console::TextState area = console::Text();
  bool ran = ServeCommand();
  user.join();
  dog.Disarm();
  ASSERT_TRUE(ran);
  // The work area is whole again for what comes next.
  EXPECT_EQ(console::Text().Top, area.Top);
  EXPECT_EQ(console::Text().Bottom, area.Bottom);
  ASSERT_TRUE(steps) << failed << Shown();
  EXPECT_TRUE(con_->Showed("*** ARRET ***")) << Shown();
  EXPECT_EQ(Received("KEPT").substr(0, 6), "HPHP48") << Shown();
  const std::string backup = Received("BK");
  EXPECT_EQ(hp48::Examine(backup).ObjectType, hp48::Type::Backup) << backup.size() << " bytes\n" << Shown();

  EXPECT_TRUE(con_->Showed("Demandé BK")) << Shown();
  // The calculator as archived: NEW gone, GONE back, FROMPC (fetched
  // before the backup) there, BK (fetched after it) gone; read through its
  // server. The emulated SX now and then loses what is typed on it right
  // after its restore, so there the restored state is not read back.
  if (Model() == "sx") return;
  ASSERT_TRUE(calc_->StartBinaryServer()) << calc_->Diagnostics();
  ASSERT_TRUE(BeginTransfer());
  std::string listing;
  const bool listed = KermitRemoteDirectory(listing);
  EndTransfer();
  ASSERT_TRUE(listed) << Shown();
  std::string names = " ";
  for (const hp48::Variable& v : hp48::ParseDirectoryList(listing).Variables) names += v.Name + " ";
  EXPECT_NE(names.find(" KEPT "), std::string::npos) << listing;
  EXPECT_NE(names.find(" GONE "), std::string::npos) << listing;
  EXPECT_EQ(names.find(" NEW "), std::string::npos) << listing;
  EXPECT_NE(names.find(" FROMPC "), std::string::npos) << listing;
  EXPECT_EQ(names.find(" BK "), std::string::npos) << listing;
}

TEST_F(Hp48KermitInterop, BackupAndRestoreThroughServerMode) { BackupAndRestore(); }

// The same on the S/SX ROM.
class Hp48SxKermitInterop : public Hp48KermitInterop {
  std::string Model() const override { return "sx"; }
};
TEST_F(Hp48SxKermitInterop, BackupAndRestoreThroughServerMode) { BackupAndRestore(); }

// Alt E on the calculator: its stack comes back as text, a command sets
// binary mode (a GET then brings the object, where before it brought
// text, and said so), a purge happens, the calculator's error shows as its
// own text, and MEM answers with a number.
TEST_F(Hp48KermitInterop, RemoteCommands) {
  ASSERT_TRUE(calc_->Run("\"HELLO\" 'KV' STO 7 'X' STO")) << calc_->Screen();
  ASSERT_TRUE(calc_->Run("SERVER") && calc_->WaitFor("Awaiting Server", 60)) << calc_->Diagnostics();
  KeyWatchdog dog(kCommandMs);
  con_->Type("KV");
  con_->Keys("Enter");
  ASSERT_TRUE(ReceiveCommand());
  EXPECT_EQ(Received("KV").substr(0, 5), "%%HP:");
  EXPECT_TRUE(con_->Showed("-35 SF (sur la HP48 ou par Alt E)")) << Shown();

  // Each line, Enter, then a key for its reply's page.
  for (const char* line : {"2 3 +", "-35 SF", "'X' PURGE", "'X' RCL", "MEM"}) {
    con_->Type(line);
    con_->Keys("Enter Space");
  }
  con_->Keys("Esc");
  ASSERT_TRUE(RemoteCommandCommand());
  EXPECT_TRUE(con_->Showed("1:                     5")) << Shown();
  EXPECT_TRUE(con_->Showed("Error: Undefined Name")) << Shown();
  bool memShown = false;
  for (const std::string& s : con_->Screens)
    memShown = memShown || std::regex_search(s, std::regex("1: +[0-9]{5,6}\\.?[0-9]* "));
  EXPECT_TRUE(memShown) << Shown();

  con_->Type("KV");
  con_->Keys("Enter");
  ASSERT_TRUE(ReceiveCommand());
  EXPECT_TRUE(Received("KV") == StringObject("HELLO")) << Received("KV").substr(0, 40);
  dog.Disarm();
  EXPECT_FALSE(dog.Fired()) << "a command had to be stopped with Escape";
}

// Alt D on the calculator: a directory made with Alt E shows in the list,
// Enter goes into it, PgDn fetches its variable, Del purges it after O,
// Backspace goes up again.
TEST_F(Hp48KermitInterop, VariablesAsAList) {
  ASSERT_TRUE(calc_->StartBinaryServer()) << calc_->Diagnostics();
  KeyWatchdog dog(kCommandMs * 2);
  con_->Type("'SUBD' CRDIR SUBD \"IN SUB\" 'SV' STO UPDIR");
  con_->Keys("Enter Space Esc");
  ASSERT_TRUE(RemoteCommandCommand());
  // The newest variable comes first: SUBD.
  con_->Keys("Home Enter PgDn Space Delete");
  con_->Type("O");
  con_->Keys("Backspace Esc");
  ASSERT_TRUE(RemoteDirectoryCommand());
  EXPECT_TRUE(con_->Showed("{ HOME SUBD }")) << Shown();
  bool listed = false;
  for (const std::string& s : con_->Screens)
    listed = listed || std::regex_search(s, std::regex(" SUBD +[0-9.]+ Directory"));
  EXPECT_TRUE(listed) << Shown();
  EXPECT_TRUE(con_->Showed("Supprimer SV (O/N) ?")) << Shown();
  EXPECT_TRUE(con_->Showed("(vide)")) << Shown();
  EXPECT_TRUE(Received("SV") == StringObject("IN SUB")) << Received("SV").size();
  dog.Disarm();
  EXPECT_FALSE(dog.Fired()) << "a command had to be stopped with Escape";
}

}  // namespace
