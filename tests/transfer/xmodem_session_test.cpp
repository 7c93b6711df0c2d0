// Whole XMODEM and YMODEM sessions against a peer on a line held in
// memory: the peer answers each write as it comes, and time passes only on
// the line's clock, so a batch of files, a repeated packet or a slow peer
// costs no real time.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "console/headless/headless.h"
#include "dos/dos.h"
#include "support/memory_line.h"
#include "support/tempdir.h"
#include "transfer/work_area.h"
#include "transfer/xmodem/batch.h"
#include "transfer/xmodem/receiver.h"
#include "transfer/xmodem/sender.h"
#include "transfer_fixture.h"

namespace {

using namespace peer;
using namespace xmodem;

constexpr uint16_t kEnter = 0x1C0D, kEscape = 0x011B;

struct SessionTest : ::testing::Test {
  console::headless::HeadlessConsole* hc = &console::headless::Install(25);
  TempDir dir;
  MemoryLine line;
  Session s{line, transfer::ScreenReport()};
  void SetUp() override {
    setenv("VORLANE_DRIVE_T", dir.Path().c_str(), 1);
    dos::InitDrives();
    ASSERT_EQ(dos::ChangeFolder("T:\\"), 0);
    MarkedCount = 0;
  }
  void TearDown() override { MarkedCount = 0; }
  bool Shows(const std::string& utf8) const { return hc->Dump().find(utf8) != std::string::npos; }
  void Mark(const std::string& name) { MarkedFiles[MarkedCount++] = MarkedFile{"T:", name}; }
};

std::string Pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed) * 7 + i / 256) & 0xFF);
  return s;
}

// A YMODEM receiver that answers every write of the sender: it asks with
// 'C', acknowledges each packet, asks again after each header, and asks
// for the next file right behind the ACK of an EOT (as lrzsz's rb does).
// lose: the header of that file number is answered with 'C' once, as a
// receiver that threw it away asks for it again.
struct YmodemReceiver {
  struct File {
    std::string Name, Size, Data;
  };
  std::vector<File> Files;
  std::vector<Packet> Packets;
  int Eots = 0, BatchEnds = 0, Lose = -1;
  bool InHeader = true;

  void Start(MemoryLine& l) {
    l.SendByte('C', 100);  // after the sender's flush: a real receiver keeps asking
    l.OnWrite = [this](MemoryLine& m, std::string_view w) { Answer(m, w); };
  }
  void Answer(MemoryLine& l, std::string_view w) {
    if (w.size() == 1 && w[0] == static_cast<char>(EOT)) {
      ++Eots;
      l.SendByte(ACK);
      l.SendByte('C');
      InHeader = true;
      return;
    }
    if (w.size() < 3) return;  // a cancel: nothing to answer
    std::string wire(w);
    size_t pos = 0;
    Packet k = ParsePacket(wire, pos, 'C');
    Packets.push_back(k);
    if (!InHeader) {
      Files.back().Data += k.Data;
      l.SendByte(ACK);
      return;
    }
    if (Lose == static_cast<int>(Files.size())) {
      Lose = -1;
      l.SendByte('C');
      return;
    }
    l.SendByte(ACK);
    if (k.Data[0] == 0) {
      ++BatchEnds;
      return;
    }
    size_t zero = k.Data.find('\0');
    size_t end = k.Data.find('\0', zero + 1);
    Files.push_back(File{k.Data.substr(0, zero), k.Data.substr(zero + 1, end - zero - 1), ""});
    InHeader = false;
    l.SendByte('C');
  }
};

TEST_F(SessionTest, MarkedFilesGoAsOneYmodemBatchWithOneEnd) {
  const std::string a = Pattern(3000, 1), b = Pattern(100, 2);
  dir.Write("A.BIN", a);
  dir.Write("B.BIN", b);
  Mark("A.BIN");
  Mark("B.BIN");
  YmodemReceiver r;
  r.Start(line);
  bool send[kMaxMarkedFiles];
  std::fill(std::begin(send), std::end(send), true);
  BatchResult result = SendMarked(s, send, true, true);
  EXPECT_TRUE(result.Ok) << hc->Dump();
  EXPECT_EQ(result.LastName, "");
  EXPECT_FALSE(result.Waited);
  ASSERT_EQ(r.Files.size(), 2u);
  EXPECT_EQ(r.Files[0].Name, "A.BIN");
  EXPECT_EQ(r.Files[0].Size, "3000");
  EXPECT_EQ(r.Files[0].Data.substr(0, a.size()), a);
  EXPECT_EQ(r.Files[1].Name, "B.BIN");
  EXPECT_EQ(r.Files[1].Data, Padded(b, 128));
  EXPECT_EQ(r.Eots, 2);
  EXPECT_EQ(r.BatchEnds, 1);
  // Only the first file drops what came before: the next file's 'C' came
  // right behind the ACK of the EOT.
  EXPECT_EQ(line.Flushes, 1);
  EXPECT_FALSE(line.Exhausted);
  EXPECT_TRUE(Shows("-> Batch transfert complet !"));
}

// A file left out (damaged, and the user said so) is not sent; the batch
// still ends once.
TEST_F(SessionTest, FileLeftOutIsNotSent) {
  dir.Write("A.BIN", "aaa");
  dir.Write("B.BIN", "bbb");
  Mark("A.BIN");
  Mark("B.BIN");
  YmodemReceiver r;
  r.Start(line);
  bool send[kMaxMarkedFiles] = {false, true};
  EXPECT_TRUE(SendMarked(s, send, true, false).Ok);
  ASSERT_EQ(r.Files.size(), 1u);
  EXPECT_EQ(r.Files[0].Name, "B.BIN");
  EXPECT_EQ(r.BatchEnds, 1);
}

// The receiver lost the header and asks for it again with 'C': the same
// header goes again and the file arrives whole.
TEST_F(SessionTest, HeaderAskedForAgainWithC) {
  const std::string a = Pattern(500, 3);
  dir.Write("A.BIN", a);
  YmodemReceiver r;
  r.Lose = 0;
  r.Start(line);
  BatchResult result = SendOne(s, "A.BIN", true, false);
  EXPECT_TRUE(result.Ok) << hc->Dump();
  ASSERT_GE(r.Packets.size(), 2u);
  EXPECT_EQ(r.Packets[0].Block, 0);
  EXPECT_EQ(r.Packets[1].Data, r.Packets[0].Data);
  ASSERT_EQ(r.Files.size(), 1u);
  EXPECT_EQ(r.Files[0].Data.substr(0, a.size()), a);
  EXPECT_EQ(r.BatchEnds, 1);
}

// XMODEM files go one by one, each success waiting for a key; the batch
// has no end packet. A failed file does not wait.
TEST_F(SessionTest, XmodemFilesWaitForAKeyAfterEachSuccess) {
  dir.Write("A.BIN", "aaa");
  Mark("A.BIN");
  line.SendByte(NAK, 100);
  line.OnWrite = [](MemoryLine& l, std::string_view) { l.SendByte(ACK); };
  hc->Keys("Space");
  bool send[kMaxMarkedFiles] = {true};
  BatchResult result = SendMarked(s, send, false, false);
  EXPECT_TRUE(result.Ok) << hc->Dump();
  EXPECT_TRUE(result.Waited);
  EXPECT_EQ(result.LastName, "A.BIN");
  EXPECT_EQ(line.Written, Frame(1, Padded("aaa", 128), NAK) + static_cast<char>(EOT));
  EXPECT_TRUE(Shows(" Une touche pour continuer ..."));
}

// Escape while the sender waits for an ACK: the receiver gets the cancel
// sequence, and the files after it are not sent.
TEST_F(SessionTest, EscapeStopsTheBatch) {
  dir.Write("A.BIN", Pattern(1000, 4));
  dir.Write("B.BIN", "bbb");
  Mark("A.BIN");
  Mark("B.BIN");
  line.SendByte('C', 100);
  int writes = 0;
  line.OnWrite = [&](MemoryLine& l, std::string_view) {
    if (++writes < 3) l.SendByte(ACK);  // the header, and the first data packet
    if (writes == 1) l.SendByte('C');
    if (writes == 3) l.PressKey(kEscape, 2000);
  };
  bool send[kMaxMarkedFiles] = {true, true};
  BatchResult result = SendMarked(s, send, true, false);
  EXPECT_FALSE(result.Ok);
  EXPECT_TRUE(s.Stopped);
  EXPECT_EQ(line.Written.substr(line.Written.size() - 5), std::string(5, CAN));
  EXPECT_EQ(writes, 4);  // three packets, the cancel: nothing of B.BIN
  EXPECT_TRUE(Shows("*** ARRET ***"));
  EXPECT_FALSE(Shows("B.BIN"));
}

// A YMODEM sender on the line: on each 'C' it sends the next header (the
// empty one after the last file) or the data; each packet waits for its
// ACK, a NAK sends it again. repeat: that data packet (counted from 1 over
// the batch) goes twice, as a sender that missed the ACK does.
struct YmodemSender {
  std::vector<std::string> Headers;                  // one per file, then the empty one
  std::vector<std::vector<std::string>> DataFrames;  // per file
  int Repeat = -1;
  size_t File = 0, Next = 0;
  int Sent = 0;
  enum { Header, HeaderAcked, Data, Eot } State = Header;
  std::string Last;

  void Add(const std::string& name, const std::string& content) {
    Headers.push_back(Frame(0, peer::Header(name, std::to_string(content.size()))));
    std::vector<std::string> frames;
    for (size_t i = 0; i * 128 < content.size(); ++i)
      frames.push_back(Frame(static_cast<uint8_t>(i + 1), Padded(content.substr(i * 128, 128), 128)));
    DataFrames.push_back(frames);
  }
  void Start(MemoryLine& l) {
    Headers.push_back(Frame(0, std::string(128, '\0')));
    l.OnKeyWanted = [](MemoryLine&) { return kEnter; };  // "Appuyer sur une touche ..."
    l.OnWrite = [this](MemoryLine& m, std::string_view w) {
      for (char c : w) Answer(m, static_cast<uint8_t>(c));
    };
  }
  void Put(MemoryLine& l, const std::string& f) {
    Last = f;
    l.Send(f, 10);
  }
  void Answer(MemoryLine& l, uint8_t b) {
    if (b == NAK) return Put(l, Last);
    if (b == 'C' && State == Header && File < Headers.size()) {
      Put(l, Headers[File]);
      State = HeaderAcked;
    } else if (b == 'C' && State == Data) {
      Put(l, DataFrames[File][Next++]);
    } else if (b == ACK && State == HeaderAcked) {
      State = File + 1 < Headers.size() ? Data : Header;
    } else if (b == ACK && State == Data) {
      if (++Sent == Repeat) return Put(l, Last);
      if (Next < DataFrames[File].size()) return Put(l, DataFrames[File][Next++]);
      l.SendByte(EOT, 10);
      State = Eot;
    } else if (b == ACK && State == Eot) {
      ++File;
      Next = 0;
      State = Header;
    }
  }
};

TEST_F(SessionTest, YmodemBatchReceivedUntilItsEnd) {
  const std::string a = Pattern(300, 5), b = Pattern(1000, 6);
  YmodemSender p;
  p.Add("A.BIN", a);
  p.Add("B.BIN", b);
  p.Start(line);
  BatchResult r = ReceiveBatch(s);
  EXPECT_TRUE(r.Ok) << hc->Dump();
  EXPECT_EQ(r.LastName, "");
  EXPECT_EQ(dir.Read("A.BIN"), a);
  EXPECT_EQ(dir.Read("B.BIN"), b);
  EXPECT_TRUE(Shows("-> Batch transfert complet !"));
  EXPECT_FALSE(line.Exhausted);
}

// A packet sent twice (the sender missed the ACK) is acknowledged again
// and written once.
TEST_F(SessionTest, RepeatedPacketIsWrittenOnce) {
  const std::string a = Pattern(640, 7);
  YmodemSender p;
  p.Add("A.BIN", a);
  p.Repeat = 2;
  p.Start(line);
  EXPECT_TRUE(ReceiveBatch(s).Ok) << hc->Dump();
  EXPECT_EQ(dir.Read("A.BIN"), a);
}

// A sender that takes its time: the receiver waits without limit, and the
// statistics count the line's own clock. From the start character on, the
// sender answers eleven times (header, data request, eight packets, EOT)
// half a second late each: the clock of the day goes from 10:00:00.5 to
// 10:00:06.1, six seconds as the statistics count them.
TEST_F(SessionTest, SlowSenderIsWaitedForAndTimedOnTheLinesClock) {
  const std::string a(1000, 'z');
  line.DayStartMs = 10 * 3600 * 1000;
  YmodemSender p;
  p.Add("SLOW.BIN", a);
  p.Start(line);
  auto answer = line.OnWrite;
  line.OnWrite = [&](MemoryLine& l, std::string_view w) {
    l.Now += 500;  // every answer comes half a second later
    answer(l, w);
  };
  std::string name;
  EXPECT_TRUE(ReceiveFiles(s, name, 'C', true)) << hc->Dump();
  EXPECT_EQ(dir.Read("SLOW.BIN"), a);
  EXPECT_TRUE(Shows(" Total : 6 s")) << hc->Dump();
  EXPECT_TRUE(Shows(" Taux : 166.67 Octets/s")) << hc->Dump();
}

// Escape between two packets: the sender is cancelled.
TEST_F(SessionTest, EscapeBetweenPacketsCancelsTheSender) {
  YmodemSender p;
  p.Add("A.BIN", Pattern(1000, 8));
  p.Start(line);
  auto answer = line.OnWrite;
  int acks = 0;
  line.OnWrite = [&](MemoryLine& l, std::string_view w) {
    answer(l, w);
    if (w == std::string(1, static_cast<char>(ACK)) && ++acks == 3) l.PressKey(kEscape);
  };
  std::string name;
  EXPECT_FALSE(ReceiveFiles(s, name, 'C', true));
  EXPECT_EQ(line.Written.substr(line.Written.size() - 5), std::string(5, CAN));
  EXPECT_TRUE(Shows("*** ARRET ***"));
}

}  // namespace
