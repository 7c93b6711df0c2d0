// The batch receiver against a scripted sender.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "screen/settings.h"
#include "transfer/xmodem/packet.h"
#include "transfer/xmodem/receiver.h"
#include "transfer/names.h"
#include "transfer_fixture.h"

namespace {

using namespace peer;
using namespace xmodem;

uint8_t Next(PtyPeer& line, int ms = 5000) {
  std::string s = line.Read(1, ms);
  return s.empty() ? 0xFF : static_cast<uint8_t>(s[0]);
}

struct ReceiverTest : TransferFixture {
  std::vector<uint8_t> replies;  // every byte the receiver sent, in order

  // A YMODEM sender of one file: header, then the frames, then EOT.
  void YmodemSender(const std::string& header, const std::vector<std::string>& frames) {
    replies.push_back(Next(line));  // 'C'
    line.Send(Frame(0, header));
    replies.push_back(Next(line));  // ACK
    if (header[0] == 0) return;
    replies.push_back(Next(line));  // 'C' for the data
    for (const std::string& f : frames) {
      line.Send(f);
      replies.push_back(Next(line));
    }
    line.SendByte(EOT);
    replies.push_back(Next(line));
  }
  bool Receive(std::string& name, bool ymodem, const char* keys) {
    hc->Keys(keys);
    KeyWatchdog dog(8000);
    bool ok = xmodem::ReceiveFiles(Com1(), name, ymodem ? 'C' : NAK, ymodem);
    EXPECT_FALSE(dog.Fired()) << hc->Dump();
    return ok;
  }
};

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
    hc = &console::headless::Install(25);
    replies.clear();
    PeerThread p([&] { YmodemSender(Header("PROG", c.SizeText), DataFrames(content, 3)); });
    std::string name;
    ASSERT_TRUE(Receive(name, true, "Space Space")) << hc->Dump();
    p.Join();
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
  PeerThread p([&] { YmodemSender(std::string(128, '\0'), {}); });
  std::string name = "junk";
  ASSERT_TRUE(Receive(name, true, "Space"));
  p.Join();
  EXPECT_EQ(name, "");
  EXPECT_TRUE(Shows("Paquet n°0-> Batch transfert complet !"));
  EXPECT_FALSE(Shows("Total"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(ReceiverTest, RepeatedPacketIsAcknowledgedAndWrittenOnce) {
  std::string content(300, 'r');
  auto frames = DataFrames(content, 3);
  frames.insert(frames.begin() + 1, frames[0]);  // the sender missed our first ACK
  PeerThread p([&] { YmodemSender(Header("DUP", "300"), frames); });
  std::string name;
  ASSERT_TRUE(Receive(name, true, "Space Space"));
  p.Join();
  EXPECT_EQ(dir.Read("DUP"), content) << hc->Dump();
  EXPECT_FALSE(Shows("Mauvais paquet"));
}

TEST_F(ReceiverTest, XmodemEotAtOnceGivesAnEmptyFile) {
  PeerThread p([&] {
    replies.push_back(Next(line));
    line.SendByte(EOT);
    replies.push_back(Next(line));
  });
  std::string name = "EMPTY.BIN";
  ASSERT_TRUE(Receive(name, false, "Space"));
  p.Join();
  EXPECT_EQ(replies, (std::vector<uint8_t>{NAK, ACK}));
  EXPECT_TRUE(dir.Exists("EMPTY.BIN"));
  EXPECT_EQ(dir.Read("EMPTY.BIN"), "");
  EXPECT_TRUE(Shows(" -> Transfert en Xmodem"));
}

TEST_F(ReceiverTest, XmodemPacket256IsNumberedZeroAndPaddingStays) {
  std::string content(300 * 128 - 5, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i % 251);
  PeerThread p([&] {
    Next(line);
    for (int n = 1; n <= 300; ++n) {
      line.Send(Frame(static_cast<uint8_t>(n), Padded(content.substr((n - 1) * 128, 128), 128), NAK));
      if (Next(line) != ACK) return;
    }
    line.SendByte(EOT);
    Next(line);
  });
  std::string name = "BIG.BIN";
  ASSERT_TRUE(Receive(name, false, "Space")) << hc->Dump();
  p.Join();
  EXPECT_EQ(dir.Read("BIG.BIN"), Padded(content, 300 * 128));
}

TEST_F(ReceiverTest, NamesThatLeaveTheFolderAreRefusedAndTheSenderCancelled) {
  const std::string names[] = {"../ESCAPE", "SUB/FILE", "C:FILE", "..\\UP", ".", "..", "BAD\x01NAME", "   "};
  for (const std::string& bad : names) {
    hc = &console::headless::Install(25);
    std::string cancel;
    PeerThread p([&] {
      Next(line);
      line.Send(Frame(0, Header(bad, "10")));
      Next(line);  // ACK of the header
      cancel = line.Read(5, 2000);
    });
    std::string name;
    EXPECT_FALSE(Receive(name, true, "Space")) << bad;
    p.Join();
    EXPECT_EQ(cancel, std::string(5, CAN)) << bad;
    EXPECT_TRUE(Shows("Ne peut ouvrir " + PrintableName(bad))) << bad;
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << bad;
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.Path()).parent_path() / "ESCAPE"));
}

// A sender whose header is refused: what the receiver sent after its ACK.
std::string CancelAfterHeader(ReceiverTest& t, const std::string& name) {
  t.hc = &console::headless::Install(25);
  std::string cancel;
  PeerThread p([&] {
    Next(t.line);
    t.line.Send(Frame(0, Header(name, "4")));
    Next(t.line);  // ACK of the header
    cancel = t.line.Read(5, 2000);
  });
  std::string received;
  EXPECT_FALSE(t.Receive(received, true, "Space")) << name;
  p.Join();
  EXPECT_TRUE(t.Shows("Ne peut ouvrir " + name)) << name;
  return cancel;
}

// Entries of the receive folder that a received name must never write
// through or into, whatever the case of the name.
TEST_F(ReceiverTest, LinksAndOtherEntriesThanFilesAreRefused) {
  TempDir outside;
  MakeEntriesThatAreNotFiles(outside);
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
  PeerThread p([&] { YmodemSender(Header("plain.txt", "3"), DataFrames("new", 1)); });
  std::string name;
  ASSERT_TRUE(Receive(name, true, "Space Space")) << hc->Dump();
  p.Join();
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
  hc = &console::headless::Install(25);
  PeerThread p([&] { YmodemSender(Header("hp48.ini", "3"), DataFrames("abc", 1)); });
  std::string name;
  ASSERT_TRUE(Receive(name, true, "Space Space")) << hc->Dump();
  p.Join();
  EXPECT_EQ(dir.Read("OTHER/hp48.ini"), "abc");
  ResetAppSettings();
}

// Escape wherever the receiver waits: at the key that lets the start
// character go, for the sender's header, for a data packet. The sender is
// told with the cancel sequence.
TEST_F(ReceiverTest, EscapeStopsTheReceiveAndCancelsTheSender) {
  const struct {
    const char* Keys;  // the keys at "Appuyer sur une touche ..."
    int Packets;       // packets the sender sends before the user presses Escape
  } cases[] = {{"Esc", 0}, {"Space", 0}, {"Space Space", 1}};
  for (const auto& c : cases) {
    hc = &console::headless::Install(25);
    std::string after;
    PeerThread p([&] {
      if (std::string(c.Keys) != "Esc") {
        Next(line);  // 'C'
        if (c.Packets > 0) {
          line.Send(Frame(0, Header("FILE", "300")));
          Next(line);  // ACK
          Next(line);  // 'C'
        }
        hc->KeysOnPoll("Esc");
      }
      after = line.Read(5, 3000);
    });
    std::string name;
    hc->Keys(c.Keys);
    KeyWatchdog dog(5000);
    EXPECT_FALSE(xmodem::ReceiveFiles(Com1(), name, 'C', true)) << c.Keys;
    p.Join();
    EXPECT_FALSE(dog.Fired()) << c.Keys;
    EXPECT_EQ(after, std::string(5, CAN)) << c.Keys;
    EXPECT_TRUE(Shows("*** ARRET ***")) << hc->Dump();
    EXPECT_FALSE(Shows("Attente d'un SOH/STX/EOT/CAN")) << c.Keys;
    line.ReadQuiet(50);
  }
}

// A sender that gives up after three packets of a file announced as 35000
// bytes, one second after the start: the rate counts the 384 bytes taken.
TEST_F(ReceiverTest, RateAfterAFailureCountsWhatWasAcknowledged) {
  hc->SetClock(12, 0, 0);
  PeerThread p([&] {
    Next(line);
    line.Send(Frame(0, Header("BIG", "35000")));
    Next(line);
    Next(line);
    for (const std::string& f : DataFrames(std::string(384, 'b'), 3)) {
      line.Send(f);
      Next(line);
    }
    hc->SetClock(12, 0, 1);
    line.Send(std::string(5, CAN));
  });
  std::string name;
  EXPECT_FALSE(Receive(name, true, "Space Space"));
  p.Join();
  EXPECT_TRUE(Shows("Arrêt de l'envoyeur"));
  EXPECT_TRUE(Shows(" Taux : 384.00 Octets/s")) << hc->Dump();
}

TEST_F(ReceiverTest, LongNameIsCreatedAsGiven) {
  std::string content = "long name";
  PeerThread p([&] { YmodemSender(Header("a long name.text", "9"), DataFrames(content, 1)); });
  std::string name;
  ASSERT_TRUE(Receive(name, true, "Space Space")) << hc->Dump();
  p.Join();
  EXPECT_EQ(name, "a long name.text");
  EXPECT_EQ(dir.Read("a long name.text"), content);
}

TEST_F(ReceiverTest, SenderVanishingMidTransferWaitsForAKeyThenFails) {
  std::string content(1000, 'v');
  PeerThread p([&] {
    Next(line);
    line.Send(Frame(0, Header("GONE", "1000")));
    Next(line);
    Next(line);
    line.Send(Frame(1, Padded(content, 128)));
    Next(line);
    line.CloseSlave();
    line.CloseMaster();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    hc->KeysOnPoll("Space");
  });
  std::string name;
  hc->Keys("Space Space");
  KeyWatchdog dog(8000);
  EXPECT_FALSE(xmodem::ReceiveFiles(Com1(), name, 'C', true));
  p.Join();
  EXPECT_FALSE(dog.Fired());
  EXPECT_TRUE(Shows("Attente d'un SOH/STX/EOT/CAN"));
  EXPECT_EQ(dir.Read("GONE"), Padded(content, 128).substr(0, 128));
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
