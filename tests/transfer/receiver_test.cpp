// The file receiver against a scripted sender on a line held in memory:
// the sender answers the receiver's bytes in turn, and the keys of the
// prompts and of the user come from the line's script.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <vector>

#include "console/headless/headless.h"
#include "dos/dos.h"
#include "screen/settings.h"
#include "support/memory_line.h"
#include "support/tempdir.h"
#include "transfer/names.h"
#include "transfer/work_area.h"
#include "transfer/xmodem/packet.h"
#include "transfer/xmodem/receiver.h"
#include "transfer_fixture.h"

namespace {

using namespace peer;
using namespace xmodem;

constexpr uint16_t kEscape = 0x011B;

struct ReceiverTest : ::testing::Test {
  console::headless::HeadlessConsole* hc = &console::headless::Install(25);
  TempDir dir;
  MemoryLine line;
  Session session{line, transfer::ScreenReport()};
  std::vector<uint8_t> replies;  // every byte the receiver sent, in order
  std::deque<uint16_t> keys;     // the keys typed at "Appuyer sur une touche ..."

  void SetUp() override {
    setenv("VORLANE_DRIVE_T", dir.Path().c_str(), 1);
    dos::InitDrives();
    ASSERT_EQ(dos::ChangeFolder("T:\\"), 0);
  }
  bool Shows(const std::string& utf8) const { return hc->Dump().find(utf8) != std::string::npos; }
  // The names in the receive folder, sorted: what a receive left there.
  std::vector<std::string> HostEntries() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // A new screen and line for the next case of a table.
  void Fresh() {
    hc = &console::headless::Install(25);
    line = MemoryLine{};
    replies.clear();
  }
  // The sender: the n-th byte the receiver sends is answered with
  // answers[n] (nothing once they run out).
  void Sender(std::vector<std::string> answers) {
    auto turn = std::make_shared<size_t>(0);
    line.OnWrite = [this, answers, turn](MemoryLine& l, std::string_view w) {
      for (char c : w) {
        replies.push_back(static_cast<uint8_t>(c));
        if (*turn < answers.size()) l.Send(answers[(*turn)++], 10);
      }
    };
  }
  // A YMODEM sender of one file: header, then the frames, then EOT.
  void YmodemSender(const std::string& header, const std::vector<std::string>& frames) {
    std::vector<std::string> a = {Frame(0, header)};
    if (header[0] != 0) {
      a.push_back("");  // the ACK of the header
      for (const std::string& f : frames) a.push_back(f);
      a.push_back(std::string(1, static_cast<char>(EOT)));
    }
    Sender(a);
  }
  // keysTyped: the keys at the prompts, as the user types them.
  bool Receive(std::string& name, bool ymodem, const std::vector<uint16_t>& keysTyped) {
    keys.assign(keysTyped.begin(), keysTyped.end());
    line.OnKeyWanted = [this](MemoryLine&) -> uint16_t {
      if (keys.empty()) return 0;
      uint16_t k = keys.front();
      keys.pop_front();
      return k;
    };
    bool ok = ReceiveFiles(session, name, ymodem ? 'C' : NAK, ymodem);
    EXPECT_FALSE(line.Exhausted) << hc->Dump();
    return ok;
  }
};

const std::vector<uint16_t> kSpace = {' '}, kSpaceSpace = {' ', ' '};

std::vector<std::string> DataFrames(const std::string& content, size_t n) {
  std::vector<std::string> f;
  for (size_t i = 0; i < n; ++i)
    f.push_back(
        Frame(static_cast<uint8_t>(i + 1), Padded(content.substr(std::min(content.size(), i * 128), 128), 128)));
  return f;
}

TEST_F(ReceiverTest, YmodemFileIsCutToTheHeaderSizeWhateverFollowsTheSize) {
  std::string content(300, 'p');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i);
  struct Case {
    std::string SizeText;
    size_t Kept;
  };
  const Case cases[] = {
      {"300", 300}, {"300 14524770400 100644 0 1 300", 300}, {"300x", 300}, {"300\t5", 300}, {"", 384}, {"x300", 384}};
  for (const Case& c : cases) {
    Fresh();
    YmodemSender(Header("PROG", c.SizeText), DataFrames(content, 3));
    std::string name;
    ASSERT_TRUE(Receive(name, true, kSpaceSpace)) << hc->Dump();
    EXPECT_EQ(name, "PROG");
    std::string got = dir.Read("PROG");
    ASSERT_EQ(got.size(), c.Kept) << c.SizeText;
    EXPECT_EQ(got.substr(0, 300), content);
    EXPECT_EQ(replies, (std::vector<uint8_t>{'C', ACK, 'C', ACK, ACK, ACK, ACK}));
    EXPECT_TRUE(Shows("Paquet n°4 -> Transfert complet !"));
    std::filesystem::remove(dir.Path() + "/PROG");
  }
}

TEST_F(ReceiverTest, EmptyHeaderEndsTheBatch) {
  YmodemSender(std::string(128, '\0'), {});
  std::string name = "junk";
  ASSERT_TRUE(Receive(name, true, kSpace));
  EXPECT_EQ(name, "");
  EXPECT_TRUE(Shows("Paquet n°0-> Batch transfert complet !"));
  EXPECT_FALSE(Shows("Total"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(ReceiverTest, RepeatedPacketIsAcknowledgedAndWrittenOnce) {
  std::string content(300, 'r');
  auto frames = DataFrames(content, 3);
  frames.insert(frames.begin() + 1, frames[0]);  // the sender missed our first ACK
  YmodemSender(Header("DUP", "300"), frames);
  std::string name;
  ASSERT_TRUE(Receive(name, true, kSpaceSpace));
  EXPECT_EQ(dir.Read("DUP"), content) << hc->Dump();
  EXPECT_FALSE(Shows("Mauvais paquet"));
}

TEST_F(ReceiverTest, XmodemEotAtOnceGivesAnEmptyFile) {
  Sender({std::string(1, static_cast<char>(EOT))});
  std::string name = "EMPTY.BIN";
  ASSERT_TRUE(Receive(name, false, kSpace));
  EXPECT_EQ(replies, (std::vector<uint8_t>{NAK, ACK}));
  EXPECT_TRUE(dir.Exists("EMPTY.BIN"));
  EXPECT_EQ(dir.Read("EMPTY.BIN"), "");
  EXPECT_TRUE(Shows(" -> Transfert en Xmodem"));
}

TEST_F(ReceiverTest, XmodemPacket256IsNumberedZeroAndPaddingStays) {
  std::string content(300 * 128 - 5, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i % 251);
  std::vector<std::string> answers;
  for (size_t n = 1; n <= 300; ++n)
    answers.push_back(Frame(static_cast<uint8_t>(n), Padded(content.substr((n - 1) * 128, 128), 128), NAK));
  answers.push_back(std::string(1, static_cast<char>(EOT)));
  Sender(answers);
  std::string name = "BIG.BIN";
  ASSERT_TRUE(Receive(name, false, kSpace)) << hc->Dump();
  EXPECT_EQ(replies, [] {
    std::vector<uint8_t> r = {NAK};
    r.insert(r.end(), 301, ACK);
    return r;
  }());
  EXPECT_EQ(dir.Read("BIG.BIN"), Padded(content, 300 * 128));
}

TEST_F(ReceiverTest, NamesThatLeaveTheFolderAreRefusedAndTheSenderCancelled) {
  const std::string names[] = {"../ESCAPE", "SUB/FILE", "C:FILE", "..\\UP", ".", "..", "BAD\x01NAME", "   "};
  for (const std::string& bad : names) {
    Fresh();
    Sender({Frame(0, Header(bad, "10"))});
    std::string name;
    EXPECT_FALSE(Receive(name, true, kSpace)) << bad;
    // The ACK of the header, then the cancel.
    EXPECT_EQ(line.Written, "C" + std::string(1, static_cast<char>(ACK)) + std::string(5, CAN)) << bad;
    EXPECT_TRUE(Shows("Ne peut ouvrir " + PrintableName(bad))) << bad;
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << bad;
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.Path()).parent_path() / "ESCAPE"));
}

// A sender whose header is refused: what the receiver sent after its ACK.
std::string CancelAfterHeader(ReceiverTest& t, const std::string& name) {
  t.Fresh();
  t.Sender({Frame(0, Header(name, "4"))});
  std::string received;
  EXPECT_FALSE(t.Receive(received, true, kSpace)) << name;
  EXPECT_TRUE(t.Shows("Ne peut ouvrir " + name)) << name;
  std::string ack = "C" + std::string(1, static_cast<char>(ACK));
  return t.line.Written.rfind(ack, 0) == 0 ? t.line.Written.substr(ack.size()) : t.line.Written;
}

// Entries of the receive folder that a received name must never write
// through or into, whatever the case of the name.
TEST_F(ReceiverTest, LinksAndOtherEntriesThanFilesAreRefused) {
  TempDir outside;
  MakeEntriesThatAreNotFiles(dir, outside);
  namespace fs = std::filesystem;
  // (The folder listing leaves out a dangling link and a FIFO: a name in
  // another case then makes a new file beside them, written through nothing.)
  for (const char* name : {"LINK.TXT", "link.txt", "Link.Txt", "DANGLING", "SUB", "sub", "PIPE"}) {
    EXPECT_EQ(CancelAfterHeader(*this, name), std::string(5, CAN)) << name;
  }
  EXPECT_EQ(outside.Read("OUTSIDE.TXT"), "kept");
  EXPECT_FALSE(outside.Exists("NEW.TXT"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() + "/LINK.TXT"));
  // A plain file of that name is replaced, as ever.
  dir.Write("PLAIN.TXT", "old content");
  Fresh();
  YmodemSender(Header("plain.txt", "3"), DataFrames("new", 1));
  std::string name;
  ASSERT_TRUE(Receive(name, true, kSpaceSpace)) << hc->Dump();
  EXPECT_EQ(dir.Read("PLAIN.TXT"), "new");
}

// In the start folder the program's own files are not the peer's to
// replace, in any case; in another folder the same names are ordinary files.
TEST_F(ReceiverTest, TheProgramsOwnFilesAreRefusedInTheStartFolder) {
  const std::vector<std::string> own = {"HP48.INI",    "RU_Zedov",     "RU_Zedov.$$$", "LISTE_HP.$$$",
                                        "HP_STAT.PRN", "HP_LISTE.PRN", "HP48.$$$"};
  for (const std::string& f : own) dir.Write(f, "own " + f);
  ResetAppSettings();
  AppSettings.StartFolder = "T:";
  for (const std::string& name :
       {std::string("hp48.ini"), std::string("ru_zedov"), std::string("RU_ZEDOV.$$$"), std::string("liste_hp.$$$"),
        std::string("Hp_Stat.prn"), std::string("HP_LISTE.PRN"), std::string("hp48.$$$")}) {
    EXPECT_EQ(CancelAfterHeader(*this, name), std::string(5, CAN)) << name;
  }
  for (const std::string& f : own) EXPECT_EQ(dir.Read(f), "own " + f) << f;
  dir.Mkdir("OTHER");
  ASSERT_EQ(dos::ChangeFolder("T:\\OTHER"), 0);
  Fresh();
  YmodemSender(Header("hp48.ini", "3"), DataFrames("abc", 1));
  std::string name;
  ASSERT_TRUE(Receive(name, true, kSpaceSpace)) << hc->Dump();
  EXPECT_EQ(dir.Read("OTHER/hp48.ini"), "abc");
  ResetAppSettings();
}

// Escape wherever the receiver waits: at the key that lets the start
// character go, for the sender's header, for a data packet. The sender is
// told with the cancel sequence.
TEST_F(ReceiverTest, EscapeStopsTheReceiveAndCancelsTheSender) {
  const struct {
    std::vector<uint16_t> Keys;  // the keys at "Appuyer sur une touche ..."
    int Packets;                 // packets the sender sends before the user presses Escape
  } cases[] = {{{kEscape}, 0}, {kSpace, 0}, {kSpaceSpace, 1}};
  for (const auto& c : cases) {
    Fresh();
    if (c.Keys[0] != kEscape) {
      // 'C', then (with a packet) the header, its ACK and 'C' again: Escape.
      auto seen = std::make_shared<int>(0);
      const int before = c.Packets > 0 ? 3 : 1;
      line.OnWrite = [seen, before](MemoryLine& l, std::string_view w) {
        for (size_t i = 0; i < w.size(); ++i) {
          ++*seen;
          if (*seen == 1 && before > 1) l.Send(Frame(0, Header("FILE", "300")), 10);
          if (*seen == before) l.PressKey(kEscape, 100);
        }
      };
    }
    std::string name;
    EXPECT_FALSE(Receive(name, true, c.Keys)) << c.Packets;
    ASSERT_GE(line.Written.size(), 5u);
    EXPECT_EQ(line.Written.substr(line.Written.size() - 5), std::string(5, CAN)) << c.Packets;
    EXPECT_TRUE(Shows("*** ARRET ***")) << hc->Dump();
    EXPECT_FALSE(Shows("Attente d'un SOH/STX/EOT/CAN")) << c.Packets;
  }
}

// A sender that gives up after three packets of a file announced as 35000
// bytes, one second after the start: the rate counts the 384 bytes taken.
TEST_F(ReceiverTest, RateAfterAFailureCountsWhatWasAcknowledged) {
  line.DayStartMs = 12 * 3600 * 1000;
  std::vector<std::string> answers = {Frame(0, Header("BIG", "35000")), ""};
  for (const std::string& f : DataFrames(std::string(384, 'b'), 3)) answers.push_back(f);
  Sender(answers);
  auto answer = line.OnWrite;
  line.OnWrite = [&](MemoryLine& l, std::string_view w) {
    answer(l, w);
    if (replies.size() == 6) {  // the ACK of the third packet: a second later, the sender gives up
      l.Now += 1000;
      l.Send(std::string(5, static_cast<char>(CAN)));
    }
  };
  std::string name;
  EXPECT_FALSE(Receive(name, true, kSpaceSpace));
  EXPECT_TRUE(Shows("Arrêt de l'envoyeur"));
  EXPECT_TRUE(Shows(" Taux : 384.00 Octets/s")) << hc->Dump();
}

TEST_F(ReceiverTest, LongNameIsCreatedAsGiven) {
  std::string content = "long name";
  YmodemSender(Header("a long name.text", "9"), DataFrames(content, 1));
  std::string name;
  ASSERT_TRUE(Receive(name, true, kSpaceSpace)) << hc->Dump();
  EXPECT_EQ(name, "a long name.text");
  EXPECT_EQ(dir.Read("a long name.text"), content);
}

// The cable pulled in the middle of a file: the sender goes silent after
// its first data packet, the receiver waits until the user presses a key,
// which reads as a byte that starts no packet; the good copy of the file
// it was replacing is as it was, nothing left beside it.
TEST_F(ReceiverTest, SenderVanishingMidTransferWaitsForAKeyThenFails) {
  std::string content(1000, 'v');
  dir.Write("GONE", "the good copy");
  Sender({Frame(0, Header("GONE", "1000")), "", Frame(1, Padded(content, 128))});
  auto answer = line.OnWrite;
  line.OnWrite = [&](MemoryLine& l, std::string_view w) {
    answer(l, w);
    if (replies.size() == 4) l.PressKey(' ', 500000);  // long after
  };
  std::string name;
  EXPECT_FALSE(Receive(name, true, kSpaceSpace));
  EXPECT_TRUE(Shows("Attente d'un SOH/STX/EOT/CAN"));
  EXPECT_GE(line.Now, 500000);
  EXPECT_TRUE(Shows(" -> Fichier non conservé !")) << hc->Dump();
  EXPECT_EQ(dir.Read("GONE"), "the good copy");
  EXPECT_EQ(HostEntries(), std::vector<std::string>{"GONE"}) << "a temporary file left behind";
}

TEST(HeaderParsing, SizeTextAndNameFields) {
  struct Case {
    std::string Text;
    bool Known;
    int32_t Size;
  };
  for (const Case& c :
       {Case{"300", true, 300}, Case{"  42", true, 42}, Case{"12 14524770400 100644", true, 12}, Case{"", false, 0},
        Case{"x1", false, 0}, Case{"12x", true, 12}, Case{"300\t5", true, 300}, Case{"300x", true, 300},
        Case{" ", false, 0}, Case{"99999999999", false, 0}, Case{"0", true, 0}}) {
    int32_t size = -1;
    EXPECT_EQ(ParseHeaderSize(c.Text, size), c.Known) << c.Text;
    if (c.Known) {
      EXPECT_EQ(size, c.Size) << c.Text;
    }
  }
  std::string h = Header("NAME.EXT", "77 0 100644");
  HeaderInfo info = ParseHeaderPacket(reinterpret_cast<const uint8_t*>(h.data()), 128);
  EXPECT_EQ(info.Name, "NAME.EXT");
  EXPECT_TRUE(info.SizeKnown);
  EXPECT_EQ(info.Size, 77);
}

}  // namespace
