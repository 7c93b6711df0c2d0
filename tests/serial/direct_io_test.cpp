// The program's direct way to the device: bytes written straight out when
// nothing is queued, reads of the device by a waiting receive, and blocks
// taken from the receive ring at once. Whoever moves a byte, the line sees
// one order and the program another, both the order sent.
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "console/headless/headless.h"
#include "serial/serial.h"
#include "support/pty_peer.h"

namespace {

TEST(RingTakeSome, TakesWhatWaitsUpToTheCountAcrossTheEndOfTheStorage) {
  PortRecord p;
  p.RxSize = 8;
  p.RxBuffer.assign(8, 0);
  ring::ResetRings(p);
  for (char c : std::string("123456")) ring::PutRx(p, static_cast<uint8_t>(c));
  uint8_t out[16] = {};
  ASSERT_EQ(ring::TakeRxSome(p, out, 6), 6u);
  for (char c : std::string("abcdef")) ring::PutRx(p, static_cast<uint8_t>(c));  // positions 7, 8, 1 to 4
  EXPECT_EQ(ring::TakeRxSome(p, out, 4), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "abcd");
  EXPECT_EQ(p.RxHead, 3);
  EXPECT_EQ(ring::TakeRxSome(p, out, 16), 2u);  // only what waits
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 2), "ef");
  EXPECT_EQ(p.RxCount, 0);
  EXPECT_EQ(ring::TakeRxSome(p, out, 16), 0u);
  EXPECT_EQ(p.OverflowCount, 0);
}

struct DirectFixture : ::testing::Test {
  console::headless::HeadlessConsole* hc = nullptr;
  PtyPeer peer;
  void SetUp() override {
    hc = &console::headless::Install(25);
    SetComDevice(1, peer.SlavePath());
    InitSerialPorts();
    OpenPort(1, 9600, 'N', 2048, 2048);
    ASSERT_TRUE(PortIsOpen(1));
  }
  void TearDown() override { ClosePort(1); }
};

std::string Pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + seed * 7) & 0xFF);
  return s;
}

// A peer that sends a packet and waits for the acknowledgement, as the
// protocols do: many ring lengths go by, read now by the service thread,
// now by the waiting program, now from the ring.
TEST_F(DirectFixture, PacketsAndAcknowledgementsKeepTheirOrderThroughEveryPath) {
  constexpr int kPackets = 40;
  constexpr size_t kLength = 1029;
  std::string acks;
  std::thread sender([&] {
    for (int i = 0; i < kPackets; ++i) {
      // In pieces, as a line delivers them: reader and service thread
      // both find some of each packet.
      std::string packet = Pattern(kLength, i);
      for (size_t at = 0; at < packet.size(); at += 97 + i % 50) {
        peer.Send(packet.substr(at, 97 + i % 50));
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
      acks += peer.Read(1, 5000);
    }
  });
  KeyWatchdog dog(20000);
  std::string got;
  for (int i = 0; i < kPackets; ++i) {
    uint8_t head = ReceiveByte(1);
    uint8_t rest[kLength - 1];
    ReceiveBlock(1, rest, sizeof rest);
    std::string packet =
        std::string(1, static_cast<char>(head)) + std::string(reinterpret_cast<char*>(rest), sizeof rest);
    EXPECT_EQ(packet, Pattern(kLength, i)) << "packet " << i;
    SendByte(1, static_cast<uint8_t>('A' + i % 26));
  }
  sender.join();
  EXPECT_FALSE(dog.Fired());
  std::string want;
  for (int i = 0; i < kPackets; ++i) want += static_cast<char>('A' + i % 26);
  EXPECT_EQ(acks, want);
  EXPECT_EQ(Ports[1].OverflowCount, 0);
}

TEST_F(DirectFixture, BlockIsWhatSingleBytesWouldBeUngetFirstAndAKeyGivesZeroInPlace) {
  peer.Send("bcd");
  UngetByte(1, 'a');
  uint8_t four[4] = {};
  ReceiveBlock(1, four, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(four), 4), "abcd");
  // Two bytes wait, the wait for the third is ended by a key.
  peer.Send("xy");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::thread presser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    hc->KeysOnPoll("Esc");
  });
  KeyWatchdog dog(5000);
  uint8_t three[3] = {1, 1, 1};
  ReceiveBlock(1, three, 3);
  presser.join();
  dog.Disarm();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(three), 3), std::string("xy\0", 3));
  EXPECT_FALSE(console::KeyPressed());
  peer.Send("z");
  EXPECT_EQ(ReceiveByte(1), 'z');
  uint8_t none[2] = {1, 1};
  ReceiveBlock(5, none, 2);  // no such port: zeros, as ReceiveByte gives
  EXPECT_EQ(none[0] | none[1], 0);
}

// A peer that reads slowly: the device is now full, now has room while
// bytes still wait in the ring. Bytes written straight out never pass
// those queued before them.
TEST_F(DirectFixture, BytesWrittenStraightOutAndQueuedBytesArriveInTheOrderSent) {
  constexpr int kBlocks = 300;
  std::string want;  // each block, then one byte of its own
  for (int i = 0; i < kBlocks; ++i) want += Pattern(300, i) + static_cast<char>(i);
  std::string got;
  std::thread reader([&] {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    char buf[700];
    while (got.size() < want.size() && std::chrono::steady_clock::now() < end) {
      pollfd f{peer.Master(), POLLIN, 0};
      if (poll(&f, 1, 50) <= 0) continue;
      ssize_t n = read(peer.Master(), buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<size_t>(n));
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });
  KeyWatchdog dog(20000);
  for (int i = 0; i < kBlocks; ++i) {
    std::string block = Pattern(300, i);
    ASSERT_TRUE(SendBlock(1, reinterpret_cast<const uint8_t*>(block.data()), block.size()));
    SendByte(1, static_cast<uint8_t>(i));
  }
  reader.join();
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want) << "order differs";
  EXPECT_EQ(Ports[1].OverflowCount, 0);
}

}  // namespace
