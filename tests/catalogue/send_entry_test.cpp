// PgUp in the catalogue browser: the record's file sent from the catalogue's
// sub-folder of the configured folder, against lrzsz on a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "editor_fixture.h"
#include "support/fault_fs.h"
#include "support/pty_peer.h"

namespace {

// The calculator's side of the line: socat makes a pseudo-terminal for the
// program (COM1) and, once the program opens it, runs a shell command whose
// standard input and output are the line, in folder. Every command is bounded
// by its own timeouts.
class LinePeer {
 public:
  LinePeer(const std::string& folder, const std::string& command) : tty_(folder + "/ttyCOM1") {
    pid_ = fork();
    if (pid_ == 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0), dup2(null, 1), dup2(null, 2);
      std::string line = "pty,raw,echo=0,wait-slave,link=" + tty_;
      std::string run = "SYSTEM:cd '" + folder + "' && " + command;
      execlp("socat", "socat", line.c_str(), run.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 500 && access(tty_.c_str(), F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~LinePeer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Ready() const { return access(tty_.c_str(), F_OK) == 0; }
  const std::string& Tty() const { return tty_; }
  // Waits for the command's end (and socat's), at most 40 s.
  void Wait() {
    for (int i = 0; pid_ > 0 && i < 4000; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_)
        pid_ = -1;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  std::string tty_;
  pid_t pid_ = -1;
};

std::string Content(size_t n) {
  std::string s = "%%HP: T(3)A(D)F(.);\r\n";
  for (size_t i = 0; s.size() < n; ++i) s += static_cast<char>(i * 7 % 251);
  s.resize(n);
  return s;
}

class SendEntryTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    if (std::system("command -v socat rb rx timeout >/dev/null 2>&1") != 0) GTEST_SKIP() << "socat or lrzsz missing";
    AppSettings.Port = "COM1~";
    AppSettings.Speed = "9600~";
    hc().RealTime = true;
    tmp().Mkdir("RECU");
    RecordSpec s;
    s.Name = "GAME.ASC";
    s.Catalogue = "JEUX";
    WriteBible({Named("OTHER.ASC"), MakeRecord(s)});
  }
  // The peer runs command in the folder RECU.
  LinePeer& Peer(const std::string& command) {
    peer_ = std::make_unique<LinePeer>(tmp().Path() + "/RECU", command);
    EXPECT_TRUE(peer_->Ready());
    SetComDevice(1, peer_->Tty());
    return *peer_;
  }
  std::string Listing() const {
    std::string out;
    for (const auto& e : std::filesystem::directory_iterator(tmp().Path() + "/RECU"))
      out += e.path().filename().string() + " " + std::to_string(e.is_regular_file() ? e.file_size() : 0) + "; ";
    return out + Received("rb.log");
  }
  std::string Received(const std::string& name) const {
    return tmp().Exists("RECU/" + name) ? tmp().Read("RECU/" + name) : "<missing>";
  }

 private:
  std::unique_ptr<LinePeer> peer_;
};

TEST_F(SendEntryTest, YmodemSendsTheFileFromTheCatalogueFolder) {
  AppSettings.Protocol = "Y~mod";
  const std::string content = Content(3000);
  tmp().Write("HP48/JEUX/GAME.ASC", content);
  tmp().Write("HP48/GAME.ASC", "not this one");
  KeyWatchdog dog(40000);
  // rb ends with status 0 only after the empty header packet ended the batch.
  LinePeer& peer = Peer("timeout 30 rb -b -u 2>rb.log; echo $? > status");
  Run("Up PgUp Space Esc");
  peer.Wait();
  dog.Disarm();
  EXPECT_FALSE(dog.Fired());
  EXPECT_TRUE(Received("GAME.ASC") == content) << "received " << Received("GAME.ASC").size() << " bytes; " << Listing();
  EXPECT_EQ(Received("status"), "0\n") << Received("rb.log");
  EXPECT_EQ(Counter(), "0002/0002");  // back in the browser on the same record
  EXPECT_EQ(dos::CurrentFolder(), "D:\\HP48\\JEUX");
}

// A damaged library is asked about before its first packet; N (the
// default) sends nothing: not a byte reaches the line.
TEST_F(SendEntryTest, DamagedLibraryAnsweredNIsNotSent) {
  AppSettings.Protocol = "Y~mod";
  std::string lib = ReadHostFile(std::string(VORLANE_SOURCE_DIR) + "/tests/fixtures/hp48/UTIL/tea48.lib");
  lib.resize(700);
  tmp().Write("HP48/JEUX/GAME.ASC", lib);
  PtyPeer line;
  SetComDevice(1, line.SlavePath());
  line.Send("C");  // a receiver that is ready at once
  hc().Keys("Up PgUp N");
  EXPECT_THROW(EditBible(), console::headless::ScriptExhausted);  // at " Une touche pour continuer ..."
  EXPECT_NE(hc().Dump().find("Fichier endommagé : GAME.ASC"), std::string::npos) << hc().Dump();
  EXPECT_NE(hc().Dump().find(" -> non envoyé"), std::string::npos) << hc().Dump();
  EXPECT_EQ(line.ReadQuiet(200, 1000), "");
}

TEST_F(SendEntryTest, XmodemSendsTheFileAndNoBatchEnd) {
  AppSettings.Protocol = "X~mod";
  const std::string content = Content(3072);
  tmp().Write("HP48/JEUX/GAME.ASC", content);
  KeyWatchdog dog(40000);
  // After the file, a receiver start that a sender going on to a batch end
  // would answer with a header packet.
  LinePeer& peer = Peer("timeout 30 rx -b -c GAME.ASC; printf C; timeout 2 cat > after");
  Run("Up PgUp Space Esc");
  peer.Wait();
  dog.Disarm();
  EXPECT_FALSE(dog.Fired());
  EXPECT_TRUE(Received("GAME.ASC") == content) << "received " << Received("GAME.ASC").size() << " bytes";
  EXPECT_EQ(Received("after"), "");
}

TEST_F(SendEntryTest, PgUpInTheResultBrowserSendsTheHitShown) {
  AppSettings.Protocol = "Y~mod";
  const std::string content = Content(700);
  tmp().Write("HP48/JEUX/GAME.ASC", content);
  KeyWatchdog dog(40000);
  LinePeer& peer = Peer("timeout 30 rb -b -u 2>rb.log; echo $? > status");
  Run("r GAME Esc Enter PgUp Space Esc Esc");
  peer.Wait();
  dog.Disarm();
  EXPECT_FALSE(dog.Fired());
  EXPECT_TRUE(Received("GAME.ASC") == content) << Listing();
  EXPECT_EQ(Counter(), "0002/0002");
}

TEST_F(SendEntryTest, KeyHelpComesBackAfterSendingOnTallScreens) {
  Start(50);
  AppSettings.Port = "COM1~";
  AppSettings.Protocol = "Y~mod";
  WriteBible({Named("GAME.ASC")});
  Peer("sleep 5");
  Run("PgUp Space Esc");  // no JEUX folder: nothing is sent
  EXPECT_EQ(Win(1, 15, 3), "═══");
  EXPECT_EQ(Win(1, 17, 16), "  ←→,↕,HOME,FIN ");
}

TEST_F(SendEntryTest, AMissingCatalogueFolderShowsItAndWaitsForAKey) {
  AppSettings.Protocol = "Y~mod";
  tmp().Mkdir("HP48");
  Peer("sleep 5");
  const std::string before = dos::CurrentFolder();
  hc().Keys("Up PgUp");
  EXPECT_THROW(EditBible(), console::headless::ScriptExhausted);  // in the key wait
  std::string text;
  for (int y = 1; y <= 13; ++y) text += WinRow(y) + "\n";
  EXPECT_NE(text.find(" Fichier GAME.ASC"), std::string::npos) << text;
  EXPECT_NE(text.find(" -> introuvable ! "), std::string::npos) << text;
  EXPECT_NE(text.find(" Une touche pour continuer ..."), std::string::npos) << text;
  EXPECT_EQ(text.find("Attente du receveur"), std::string::npos) << text;  // nothing sent
  EXPECT_EQ(dos::CurrentFolder(), before);
}

TEST_F(SendEntryTest, ACatalogueThatNamesAnotherFolderIsNotFollowed) {
  AppSettings.Protocol = "Y~mod";
  tmp().Write("SECRET/GAME.ASC", "x");
  tmp().Mkdir("HP48");
  RecordSpec s;
  s.Name = "GAME.ASC";
  s.Catalogue = "..\\SECRE";  // cut to 8 characters as the field holds
  WriteBible({MakeRecord(s)});
  Peer("sleep 5");
  hc().Keys("PgUp");
  EXPECT_THROW(EditBible(), console::headless::ScriptExhausted);
  std::string text;
  for (int y = 1; y <= 13; ++y) text += WinRow(y) + "\n";
  EXPECT_NE(text.find(" -> introuvable ! "), std::string::npos) << text;
}

}  // namespace
