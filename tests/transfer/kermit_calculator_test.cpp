// Kermit against a scripted peer that speaks as the calculator was seen to
// speak: its Send-Init, block check 3 for data and 1 for commands, the
// first packet after idle NAKed, the ACK to F carrying the name it used,
// error packets, packets sent twice. The peer's codec is written apart
// from the one under test.
#include <sys/stat.h>

#include <atomic>
#include <filesystem>

#include "screen/settings.h"
#include "transfer/kermit/kermit.h"
#include "transfer/kermit/server.h"
#include "transfer/kermit/session.h"
#include "transfer/serial_line.h"
#include "transfer/session.h"
#include "transfer_fixture.h"

namespace {

namespace kp {

std::string Check1(const std::string& covered) {
  unsigned s = 0;
  for (unsigned char c : covered) s += c;
  return std::string(1, static_cast<char>(((s + ((s & 0xC0) >> 6)) & 0x3F) + 32));
}

// CRC-16/KERMIT bit by bit.
std::string Check3(const std::string& covered) {
  uint16_t crc = 0;
  for (unsigned char c : covered) {
    crc ^= c;
    for (int i = 0; i < 8; ++i) crc = static_cast<uint16_t>(crc & 1 ? (crc >> 1) ^ 0x8408 : crc >> 1);
  }
  return {static_cast<char>(((crc >> 12) & 0x0F) + 32), static_cast<char>(((crc >> 6) & 0x3F) + 32),
          static_cast<char>((crc & 0x3F) + 32)};
}

std::string Frame(char type, int seq, const std::string& data, int check) {
  std::string covered;
  covered += static_cast<char>(32 + 2 + data.size() + static_cast<size_t>(check));
  covered += static_cast<char>(32 + seq);
  covered += type;
  covered += data;
  return "\x01" + covered + (check == 3 ? Check3(covered) : Check1(covered)) + "\r";
}

// The calculator prefixes every control byte with '#', and '#' itself.
std::string Encode(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    unsigned char low = c & 0x7F;
    if (low < 32 || low == 127) {
      out += '#';
      out += static_cast<char>(c ^ 64);
    } else {
      if (low == '#') out += '#';
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Decode(const std::string& data) {
  std::string out;
  for (size_t i = 0; i < data.size(); ++i) {
    auto c = static_cast<unsigned char>(data[i]);
    if (c == '#' && i + 1 < data.size()) {
      c = static_cast<unsigned char>(data[++i]);
      if ((c & 0x7F) >= 0x3F && (c & 0x7F) <= 0x5F) c ^= 64;
    }
    out += static_cast<char>(c);
  }
  return out;
}

struct Got {
  char Type = 0;
  int Seq = -1;
  std::string Data;
  int Check = 0;  // the block check it carried: 1 or 3, 0 when neither fits
};

Got Read(PtyPeer& line, int ms = 5000) {
  Got g;
  for (;;) {
    std::string b = line.Read(1, ms);
    if (b.empty()) return g;
    if (b[0] == '\x01') break;
  }
  std::string len = line.Read(1, ms);
  if (len.empty()) return g;
  size_t n = static_cast<size_t>(static_cast<unsigned char>(len[0]) - 32);
  std::string body = line.Read(n, ms);
  line.Read(1, ms);  // the end of line
  if (body.size() != n || n < 3) return g;
  g.Seq = body[0] - 32;
  g.Type = body[1];
  for (int check : {3, 1}) {
    auto c = static_cast<size_t>(check);
    if (n < 2 + c) continue;
    std::string covered = len + body.substr(0, n - c);
    if ((check == 3 ? Check3(covered) : Check1(covered)) == body.substr(n - c)) {
      g.Check = check;
      g.Data = body.substr(2, n - 2 - c);
      break;
    }
  }
  return g;
}

// The start of a send as a sender makes it: the Send-Init again until it
// is acknowledged (the receiver drops what came before it was ready).
inline Got SendInit(PtyPeer& line, const std::string& init) {
  Got g;
  for (int tries = 0; tries < 20 && g.Type != 'Y'; ++tries) {
    line.Send(Frame('S', 0, init, 1));
    g = Read(line, 300);
  }
  return g;
}

const std::string kInit = "~* @-#Y3";     // the calculator's Send-Init
const std::string kInitAck = "~* @-# 3";  // and its ACK to ours

// The start of a file from the calculator: its Send-Init, then the F packet
// naming it; the reply to the F packet.
Got OfferFile(PtyPeer& line, const std::string& name) {
  SendInit(line, kInit);
  line.Send(Frame('F', 1, Encode(name), 3));
  return Read(line);
}

}  // namespace kp

struct KermitCalculator : TransferFixture {
  void SetUp() override {
    TransferFixture::SetUp();
    hc->RealTime = true;
    TransferState.TransferPort = 1;
    kermit::ResetKermitOptions();
    kermit::KermitOptions.FirstWaitMs = 1000;
    kermit::KermitOptions.PauseMs = 20;
  }
  void TearDown() override {
    kermit::ResetKermitOptions();
    TransferFixture::TearDown();
  }
  // The screen's rows that show anything, top to bottom, without their
  // trailing blanks.
  std::vector<std::string> ShownRows() const {
    std::vector<std::string> rows;
    for (int y = 1; y <= 25; ++y) {
      std::string r = hc->Row(y);
      while (!r.empty() && r.back() == ' ') r.pop_back();
      if (!r.empty()) rows.push_back(r);
    }
    return rows;
  }
};

std::string AllBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s + s;
}

TEST_F(KermitCalculator, SendToTheCalculator) {
  std::string content = AllBytes();
  dir.Write("PROG", content);
  std::string received;
  std::vector<kp::Got> seen;
  PeerThread p([&] {
    // Idle: the first packet is missed, and NAKed.
    kp::Got s = kp::Read(line);
    seen.push_back(s);
    line.Send(kp::Frame('N', 0, "", 1));
    s = kp::Read(line);
    seen.push_back(s);
    line.Send(kp::Frame('Y', 0, kp::kInitAck, 1));
    kp::Got f = kp::Read(line);
    seen.push_back(f);
    line.Send(kp::Frame('Y', f.Seq, kp::Encode("PROG.1"), 3));
    bool nakedOnce = false;
    for (;;) {
      kp::Got g = kp::Read(line);
      seen.push_back(g);
      if (g.Type == 0) return;
      if (g.Type == 'D' && !nakedOnce) {
        nakedOnce = true;  // as for a damaged packet: the same packet must come again
        line.Send(kp::Frame('N', g.Seq, "", 3));
        kp::Got again = kp::Read(line);
        seen.push_back(again);
        if (again.Seq != g.Seq || again.Data != g.Data) return;
      }
      if (g.Type == 'D') received += kp::Decode(g.Data);
      line.Send(kp::Frame('Y', g.Seq, "", 3));
      if (g.Type == 'B') return;
    }
  });
  KeyWatchdog dog(10000);
  EXPECT_TRUE(KermitSendFiles({"PROG"})) << hc->Dump();
  p.Join();
  EXPECT_EQ(received, content);
  ASSERT_GE(seen.size(), 6u);
  EXPECT_EQ(seen[0].Type, 'S');
  EXPECT_EQ(seen[1].Type, 'S');
  EXPECT_EQ(seen[0].Check, 1);
  EXPECT_EQ(kp::Decode(seen[2].Data), "PROG");
  for (size_t i = 2; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].Check, 3) << seen[i].Type << seen[i].Seq;
    EXPECT_NE(seen[i].Type, 'A');  // the calculator takes no attributes
    EXPECT_LE(seen[i].Data.size() + 5, 94u);
  }
  EXPECT_EQ(seen.back().Type, 'B');
  EXPECT_TRUE(Shows(" -> PROG.1")) << hc->Dump();
  EXPECT_TRUE(Shows(" -> Transfert complet !"));
}

// A receiver that stops a 35000-byte send with an error packet after three
// data packets, one second after the start: the rate counts the bytes it
// acknowledged, not the whole file.
TEST_F(KermitCalculator, RateAfterAFailureCountsWhatWasAcknowledged) {
  dir.Write("BIG", std::string(35000, 'a'));
  hc->SetClock(12, 0, 0);
  size_t acknowledged = 0;
  PeerThread p([&] {
    kp::Got g = kp::Read(line);
    line.Send(kp::Frame('Y', g.Seq, kp::kInitAck, 1));
    g = kp::Read(line);
    line.Send(kp::Frame('Y', g.Seq, "", 3));
    for (int n = 0; n < 3; ++n) {
      g = kp::Read(line);
      if (g.Type != 'D') return;
      acknowledged += kp::Decode(g.Data).size();
      line.Send(kp::Frame('Y', g.Seq, "", 3));
    }
    g = kp::Read(line);
    hc->SetClock(12, 0, 1);
    line.Send(kp::Frame('E', g.Seq, "Stop", 3));
    kp::Read(line, 300);
  });
  KeyWatchdog dog(10000);
  EXPECT_FALSE(KermitSendFiles({"BIG"}));
  p.Join();
  ASSERT_GT(acknowledged, 0u);
  char rate[64];
  std::snprintf(rate, sizeof rate, " Taux : %zu.00 Octets/s", acknowledged);
  EXPECT_TRUE(Shows(" Total : 1.0 s")) << hc->Dump();
  EXPECT_TRUE(Shows(rate)) << hc->Dump();
}

// GET, then the directory, with the server's check 3 agreed in between:
// both commands go with block check 1, and a data packet sent twice (our
// ACK lost) is acknowledged again and stored once.
TEST_F(KermitCalculator, GetAndDirectoryFromTheServer) {
  ASSERT_EQ(dos::ChangeFolder("T:\\"), 0);
  std::string one = "%%HP: T(1)A(D)F(.);\r\n", two = "\x01\x02\x1A#\x7F\xFF end";
  std::vector<kp::Got> commands, acks;
  PeerThread p([&] {
    auto serve = [&](const std::vector<std::pair<char, std::string>>& packets) {
      kp::Got c = kp::Read(line);
      commands.push_back(c);
      line.Send(kp::Frame('S', 0, kp::kInit, 1));
      kp::Got a = kp::Read(line);
      acks.push_back(a);
      int seq = 1;
      for (const auto& [type, data] : packets) {
        std::string f = kp::Frame(type, seq, kp::Encode(data), 3);
        line.Send(f);
        a = kp::Read(line);
        acks.push_back(a);
        if (seq == 2 && type == 'D') {
          line.Send(f);  // as if our ACK was lost
          acks.push_back(kp::Read(line));
        }
        ++seq;
      }
    };
    serve({{'F', "PROG"}, {'D', one}, {'D', two}, {'Z', ""}, {'B', ""}});
    serve({{'X', ""}, {'D', "{ HOME } 31000\r\nPROG 42 8 # 1A2Bh\r\n"}, {'Z', ""}, {'B', ""}});
  });
  KeyWatchdog dog(10000);
  EXPECT_TRUE(KermitGetFiles("PROG")) << hc->Dump();
  std::string listing;
  EXPECT_TRUE(KermitRemoteDirectory(listing)) << hc->Dump();
  p.Join();
  EXPECT_EQ(dir.Read("PROG"), one + two);
  EXPECT_EQ(listing, "{ HOME } 31000\r\nPROG 42 8 # 1A2Bh\r\n");
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].Type, 'R');
  EXPECT_EQ(commands[0].Check, 1);
  EXPECT_EQ(kp::Decode(commands[0].Data), "PROG");
  EXPECT_EQ(commands[1].Type, 'G');
  EXPECT_EQ(commands[1].Check, 1);
  EXPECT_EQ(commands[1].Data, "D");
  // The ACKs of the two Send-Inits with check 1, the rest with 3; the
  // repeat of packet 2 acknowledged as packet 2.
  ASSERT_EQ(acks.size(), 13u);  // 7 for the file, 6 for the listing (its packet 2 also sent twice)
  for (size_t i = 0; i < acks.size(); ++i) EXPECT_EQ(acks[i].Check, i == 0 || i == 7 ? 1 : 3) << i;
  EXPECT_EQ(acks[2].Seq, 2);
  EXPECT_EQ(acks[3].Seq, 2);
  EXPECT_EQ(acks[3].Type, 'Y');
}

// An error packet ends the command with its text on the screen. Input
// that waits before a command is stale (the idle server's NAKs, an old
// ACK) and is dropped, so that it is never taken as the answer.
TEST_F(KermitCalculator, ErrorsFromTheServer) {
  struct Case {
    const char* Text;
    bool Get;
  };
  for (const Case c : {Case{"Undefined Name", true}, Case{"Invalid Server Cmd.", false}}) {
    hc = &console::headless::Install(25);
    hc->RealTime = true;
    line.Send(kp::Frame('N', 0, "", 1) + kp::Frame('Y', 0, "", 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PeerThread p([&] {
      kp::Got g = kp::Read(line);
      // The calculator ends its texts in CR LF.
      line.Send(kp::Frame('E', g.Seq, kp::Encode(std::string(c.Text) + "\r\n"), 1));
    });
    KeyWatchdog dog(10000);
    EXPECT_FALSE(c.Get ? KermitGetFiles("NOSUCH") : KermitFinish());
    p.Join();
    EXPECT_TRUE(Shows(std::string("Erreur du correspondant : ") + c.Text)) << hc->Dump();
    EXPECT_FALSE(Shows("??")) << hc->Dump();
    EXPECT_FALSE(dir.Exists("NOSUCH"));
  }
}

// Escape in the middle of a transfer: it stops at once, the peer is told
// with an error packet, the screen says it was stopped.
TEST_F(KermitCalculator, EscapeStopsAndTellsThePeer) {
  kp::Got last;
  std::atomic<bool> escaped{false};
  PeerThread p([&] {
    kp::Read(line);
    line.Send(kp::Frame('S', 0, kp::kInit, 1));
    kp::Read(line);
    line.Send(kp::Frame('F', 1, "PROG", 3));
    kp::Read(line);
    // The sender falls silent; the user gives up.
    console::PushKey(0x011B);
    escaped = true;
    last = kp::Read(line, 3000);
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(KermitGetFiles("PROG"));
  auto took = std::chrono::steady_clock::now() - start;
  p.Join();
  EXPECT_TRUE(escaped);
  EXPECT_EQ(last.Type, 'E');
  EXPECT_EQ(last.Check, 3);
  EXPECT_TRUE(Shows("*** ARRET ***")) << hc->Dump();
  // Well before the peer's 10 s time-out could have run out.
  EXPECT_LT(took, std::chrono::seconds(5));
}

// Keys while the program waits for the calculator's ACK: Escape stops the
// send and tells the peer once it has answered the packet in flight (a
// calculator busy with it would not read the error packet), numbered as
// the packet it then expects; any other key sends the packet again at once
// instead of after the peer's 10 s time-out.
TEST_F(KermitCalculator, KeysDuringASend) {
  struct Case {
    uint16_t Key;
    char Next;  // what the peer sees after the key
    bool Ok;
    const char* Shown;
  };
  for (const Case c : {Case{0x011B, 'E', false, "*** ARRET ***"}, Case{0x3920, 'D', true, " -> Transfert complet !"}}) {
    hc = &console::headless::Install(25);
    hc->RealTime = true;
    dir.Write("PROG", "some data");
    kp::Got first, next;
    PeerThread p([&] {
      kp::Read(line);
      line.Send(kp::Frame('Y', 0, kp::kInitAck, 1));
      kp::Got f = kp::Read(line);
      line.Send(kp::Frame('Y', f.Seq, "", 3));
      first = kp::Read(line);
      console::PushKey(c.Key);
      if (c.Next == 'E') {
        // Nothing may come before the ACK: the calculator would miss it.
        next = kp::Read(line, 300);
        if (next.Type != 0) return;
        line.Send(kp::Frame('Y', first.Seq, "", 3));
      }
      next = kp::Read(line, 3000);
      if (next.Type != 'D') return;
      for (kp::Got g = next; g.Type != 0; g = kp::Read(line)) {
        line.Send(kp::Frame('Y', g.Seq, "", 3));
        if (g.Type == 'B') return;
      }
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(KermitSendFiles({"PROG"}), c.Ok) << hc->Dump();
    p.Join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(next.Type, c.Next);
    EXPECT_EQ(next.Seq, c.Next == 'E' ? (first.Seq + 1) & 63 : first.Seq);
    if (c.Next == 'D') {
      EXPECT_EQ(next.Data, first.Data);
    }
    EXPECT_TRUE(Shows(c.Shown)) << hc->Dump();
  }
}

// A command nothing answers: after the first unanswered copy the work area
// says what to check while the copies go on, and Escape then ends it at
// once (nobody to wait for).
TEST_F(KermitCalculator, NoAnswerSaysWhatToCheck) {
  kermit::KermitOptions.FirstWaitMs = 300;
  int copies = 0;
  PeerThread p([&] {
    while (kp::Read(line, 2000).Type == 'R')
      if (++copies == 2) console::PushKey(0x011B);
  });
  KeyWatchdog dog(10000);
  EXPECT_FALSE(KermitGetFiles("PROG"));
  dog.Disarm();
  p.Join();
  EXPECT_EQ(copies, 2) << "Escape did not end the command at once";
  const std::vector<std::string> rows = ShownRows();
  const std::vector<std::string> expected = {"KERMIT : Demande de PROG",
                                             " Pas de réponse. Vérifiez :",
                                             "  - le calculateur en serveur (Awaiting Server Cmd.)",
                                             "    S/SX : tapez SERVER puis ENTER ;",
                                             "    G/GX : shift droit puis flèche droite ;",
                                             "  - la même vitesse des deux côtés (IOPAR) ;",
                                             "  - le câble. Nouvel essai en cours, ESC : arrêt",
                                             "*** ARRET ***"};
  EXPECT_EQ(rows, expected) << hc->Dump();
}

// A file is complete only when its sender ends it as such (no discard in
// its Z) and, sent as it is, it has the size its attributes announced. An
// incomplete file is not kept: the good copy of that name stays as it was.
TEST_F(KermitCalculator, FilesThatDidNotArriveWholeAreNotComplete) {
  struct Case {
    const char* Attributes;  // nullptr: no A packet
    const char* End;         // the data of Z
    bool Complete;
  };
  const Case cases[] = {
      {"1\"12", "", false},       // 12 bytes announced, 5 arrive
      {nullptr, "D", false},      // the sender discards the file
      {"\"#AMJ1\"12", "", true},  // text: converted on the way, the size may differ
      {"1!5", "", true},
  };
  const std::string good = "the good copy, whole";
  for (const Case& c : cases) {
    hc = &console::headless::Install(25);
    hc->RealTime = true;
    dir.Write("PART", good);
    PeerThread p([&] {
      kp::SendInit(line, "~* @-#Y3 (");
      int seq = 1;
      auto send = [&](char type, const std::string& data) {
        line.Send(kp::Frame(type, seq++, data, 3));
        kp::Read(line);
      };
      send('F', "PART");
      if (c.Attributes) send('A', c.Attributes);
      send('D', "12345");
      send('Z', c.End);
      send('B', "");
    });
    KeyWatchdog dog(10000);
    EXPECT_EQ(KermitReceiveFiles(), c.Complete) << hc->Dump();
    p.Join();
    EXPECT_EQ(Shows(" -> Transfert complet !"), c.Complete) << hc->Dump();
    EXPECT_EQ(Shows(" -> Fichier incomplet, non conservé !"), !c.Complete) << hc->Dump();
    EXPECT_EQ(dir.Read("PART"), c.Complete ? "12345" : good);
    EXPECT_EQ(HostEntries(), std::vector<std::string>{"PART"}) << "a temporary file left behind";
  }
}

// A receive that fails half-way (Escape, the peer's error packet, a line
// that falls silent as when the cable is pulled) leaves the good copy of
// the file byte for byte, nothing beside it, and says the file was not
// kept.
TEST_F(KermitCalculator, AFailedReceiveKeepsTheGoodCopy) {
  enum class Fault { Escape, PeerError, Silence };
  const std::string good = AllBytes() + std::string(3103 - 512, 'g');
  for (Fault fault : {Fault::Escape, Fault::PeerError, Fault::Silence}) {
    hc = &console::headless::Install(25);
    hc->RealTime = true;
    dir.Write("OGB.LIB", good);
    TransferState.FilesStored = 0;
    PeerThread p([&] {
      // A peer that asks for a 1-second wait, so that silence ends soon.
      kp::SendInit(line, "~! @-#Y3");
      line.Send(kp::Frame('F', 1, kp::Encode("OGB.LIB"), 3));
      kp::Read(line);
      int seq = 2;
      for (int n = 0; n < 5; ++n) {
        line.Send(kp::Frame('D', seq++, kp::Encode(std::string(80, 'n')), 3));
        kp::Read(line);
      }
      if (fault == Fault::Escape) console::PushKey(0x011B);
      if (fault == Fault::PeerError) line.Send(kp::Frame('E', seq, "Transfer cancelled", 3));
      kp::Read(line, 1500);
    });
    KeyWatchdog dog(20000);
    EXPECT_FALSE(KermitReceiveFiles());
    p.Join();
    dog.Disarm();
    EXPECT_FALSE(dog.Fired()) << hc->Dump();
    EXPECT_TRUE(dir.Read("OGB.LIB") == good) << "the good copy was changed\n" << hc->Dump();
    EXPECT_EQ(HostEntries(), std::vector<std::string>{"OGB.LIB"}) << "a temporary file left behind";
    EXPECT_TRUE(Shows(" -> Fichier non conservé !")) << hc->Dump();
    EXPECT_EQ(TransferState.FilesStored, 0);
  }
}

// An error packet numbered out of range (the S/SX with its memory full),
// in reply to our packet or in place of the sender's: its reason is shown
// at once, on a line of its own, instead of a time-out.
TEST_F(KermitCalculator, ErrorPacketsOfAnyNumberAreRead) {
  // The frame of an error packet with the SEQ character given.
  auto error = [](char seq, const std::string& text) {
    std::string covered = std::string(1, static_cast<char>(32 + 2 + text.size() + 3)) + seq + "E" + text;
    return "\x01" + covered + kp::Check3(covered) + "\r";
  };
  for (bool sending : {true, false}) {
    for (char seq : {'`', '~'}) {
      hc = &console::headless::Install(25);
      hc->RealTime = true;
      dir.Write("PROG", std::string(2000, 'p'));
      PeerThread p([&] {
        if (sending) {
          kp::Got g = kp::Read(line);
          line.Send(kp::Frame('Y', g.Seq, kp::kInitAck, 1));
          for (int n = 0; n < 3; ++n) {
            g = kp::Read(line);
            line.Send(kp::Frame('Y', g.Seq, "", 3));
          }
          kp::Read(line);
        } else {
          kp::OfferFile(line, "PROG");
          for (int seqNo = 2; seqNo < 5; ++seqNo) {
            line.Send(kp::Frame('D', seqNo, "data", 3));
            kp::Read(line);
          }
        }
        line.Send(error(seq, kp::Encode("Insufficient Memory\r\n")));
        kp::Read(line, 500);
      });
      KeyWatchdog dog(8000);  // well before the peer's 10-second time-out
      EXPECT_FALSE(sending ? KermitSendFiles({"PROG"}) : KermitReceiveFiles());
      p.Join();
      dog.Disarm();
      EXPECT_FALSE(dog.Fired()) << hc->Dump();
      bool ownLine = false;
      for (int y = 1; y <= 25; ++y)
        ownLine |= hc->Row(y).rfind("Erreur du correspondant : Insufficient Memory ", 0) == 0;
      EXPECT_TRUE(ownLine) << (sending ? "sending" : "receiving") << ", SEQ " << seq << "\n" << hc->Dump();
      EXPECT_FALSE(Shows("??")) << hc->Dump();
      if (!sending) {
        EXPECT_EQ(dir.Read("PROG"), std::string(2000, 'p'));
      }
    }
  }
}

// The work area of a received file: the counter with the bytes of the
// announced size, the outcome on a line of its own, the time to the tenth
// of a second and the rate of that time.
TEST_F(KermitCalculator, TheWorkAreaOfAReceive) {
  hc->SetClock(12, 0, 0);
  TransferState.FilesStored = 0;
  PeerThread p([&] {
    kp::SendInit(line, "~* @-#Y3 (");
    int seq = 1;
    auto send = [&](char type, const std::string& data) {
      line.Send(kp::Frame(type, seq++, data, 3));
      kp::Read(line);
    };
    send('F', "PART");
    send('A', "1\"13");
    send('D', "12345678");
    send('D', "90abc");
    hc->SetClock(12, 0, 1, 30);
    send('Z', "");
    send('B', "");
  });
  KeyWatchdog dog(10000);
  EXPECT_TRUE(KermitReceiveFiles()) << hc->Dump();
  p.Join();
  const std::vector<std::string> rows = ShownRows();
  const std::vector<std::string> expected = {"KERMIT : Attente de l'envoyeur",
                                             " Fichier PART",
                                             "Paquet n°5  13/13 octets 100 %  10 o/s",
                                             " -> Transfert complet !",
                                             " Total : 1.3 s",
                                             " Taux : 10.00 Octets/s",
                                             "Paquet n°6",
                                             "-> Batch transfert complet !"};
  EXPECT_EQ(rows, expected) << hc->Dump();
  EXPECT_EQ(dir.Read("PART"), "1234567890abc");
  EXPECT_EQ(TransferState.FilesStored, 1);  // the main screen reads the folder again
}

// Names that would leave the folder are refused with an error packet, and
// nothing is written.
TEST_F(KermitCalculator, UnsafeNamesRefused) {
  dir.Mkdir("SUB");
  ASSERT_EQ(dos::ChangeFolder("T:\\SUB"), 0);
  for (const char* name : {"../EVIL", "..", "A\\B", "C:X", "A/B"}) {
    hc = &console::headless::Install(25);
    hc->RealTime = true;
    kp::Got reply;
    PeerThread p([&] { reply = kp::OfferFile(line, name); });
    KeyWatchdog dog(10000);
    EXPECT_FALSE(KermitReceiveFiles()) << name;
    p.Join();
    EXPECT_EQ(reply.Type, 'E') << name;
    EXPECT_TRUE(Shows("Ne peut ouvrir")) << name << "\n" << hc->Dump();
  }
  EXPECT_FALSE(dir.Exists("EVIL"));
  EXPECT_FALSE(dir.Exists("SUB/EVIL"));
  EXPECT_FALSE(dir.Exists("B"));
}

// What a received name must never write through or into: a link (to a
// file outside, or dangling), a folder, a FIFO, and in the start folder the
// program's own files. An ordinary file of that name is replaced.
TEST_F(KermitCalculator, EntriesThatAreNotThePeersToWrite) {
  TempDir outside;
  MakeEntriesThatAreNotFiles(outside);
  namespace fs = std::filesystem;
  dir.Write("HP48.INI", "own");
  dir.Write("PLAIN.TXT", "old");
  ResetAppSettings();
  AppSettings.StartFolder = "T:";
  // One file sent by the peer; the reply to its F packet.
  auto send = [&](const std::string& name) {
    hc = &console::headless::Install(25);
    hc->RealTime = true;
    kp::Got reply;
    PeerThread p([&] {
      reply = kp::OfferFile(line, name);
      if (reply.Type != 'Y') return;
      int seq = 2;
      for (char type : {'D', 'Z', 'B'}) {
        line.Send(kp::Frame(type, seq++, type == 'D' ? "new" : "", 3));
        kp::Read(line);
      }
    });
    KeyWatchdog dog(10000);
    bool ok = KermitReceiveFiles();
    p.Join();
    EXPECT_EQ(ok, reply.Type == 'Y') << name << "\n" << hc->Dump();
    return reply.Type;
  };
  for (const char* name : {"LINK.TXT", "link.txt", "DANGLING", "SUB", "sub", "PIPE", "hp48.ini"}) {
    EXPECT_EQ(send(name), 'E') << name;
    EXPECT_TRUE(Shows("Ne peut ouvrir")) << name << "\n" << hc->Dump();
  }
  EXPECT_EQ(outside.Read("OUTSIDE.TXT"), "kept");
  EXPECT_FALSE(outside.Exists("NEW.TXT"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() + "/LINK.TXT"));
  EXPECT_EQ(dir.Read("HP48.INI"), "own");
  EXPECT_EQ(send("plain.txt"), 'Y');
  EXPECT_EQ(dir.Read("PLAIN.TXT"), "new");
  ResetAppSettings();
}

// Server mode: what it refuses it answers with an error packet and goes
// on serving (a host command, an unknown generic command, a name that is
// not a plain file of the folder); a finish ends it.
TEST_F(KermitCalculator, ServerRefusesAndGoesOnUntilFinish) {
  dir.Mkdir("SUB");
  dir.Write("PROG", "x");
  struct Case {
    char Type;
    const char* Data;
    char Reply;
  };
  const Case cases[] = {{'C', "2 3 +", 'E'},   {'G', "X", 'E'},  {'R', "NOSUCH", 'E'}, {'R', "SUB", 'E'},
                        {'R', "../PROG", 'E'}, {'E', "gone", 0}, {'G', "F", 'Y'}};
  std::vector<kp::Got> replies;
  PeerThread p([&] {
    for (const Case& c : cases) {
      line.Send(kp::Frame(c.Type, 0, c.Data, 1));
      replies.push_back(kp::Read(line, c.Reply ? 5000 : 300));
    }
  });
  KeyWatchdog dog(10000);
  transfer::SerialLine link(1);
  kermit::Session s(link);
  std::string seen;
  EXPECT_EQ(kermit::Serve(s, [&](const kermit::Served& e) { seen += e.Ok ? '+' : '-'; }), kermit::ServerEnd::Finished);
  p.Join();
  ASSERT_EQ(replies.size(), std::size(cases));
  for (size_t i = 0; i < replies.size(); ++i) EXPECT_EQ(replies[i].Type, cases[i].Reply) << i;
  EXPECT_EQ(seen, "-----+");
}

// Escape ends server mode at once, idle or in the middle of an exchange,
// and tells the client with an error packet.
TEST_F(KermitCalculator, EscapeEndsServerMode) {
  for (bool midway : {false, true}) {
    hc = &console::headless::Install(25);
    hc->RealTime = true;
    kp::Got last;
    PeerThread p([&] {
      if (midway) {
        kp::SendInit(line, kp::kInit);
        line.Send(kp::Frame('F', 1, "PROG", 3));
        kp::Read(line);
      }
      console::PushKey(0x011B);
      last = kp::Read(line, 3000);
    });
    transfer::SerialLine link(1);
    kermit::Session s(link);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kermit::Serve(s, [](const kermit::Served&) {}), kermit::ServerEnd::Stopped);
    p.Join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(last.Type, 'E') << midway;
  }
}

}  // namespace
