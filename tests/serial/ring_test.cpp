// The rings of a port on their own: positions, counts, overflow counting.
#include <gtest/gtest.h>

#include "serial/serial.h"

namespace {

// Works on a bare PortRecord with no device opened, so each check depends on the ring arithmetic
// alone. Positions run from 1 to 8, not from 0.
struct RingFixture : ::testing::Test {
  PortRecord p;
  void SetUp() override {
    // The sizes must equal the storage assigned below, since positions wrap at the size.
    p.TxSize = p.RxSize = 8;
    p.TxBuffer.assign(8, 0);
    p.RxBuffer.assign(8, 0);
    ring::ResetRings(p);
  }
  // Takes until TakeTx reports an empty ring, so afterwards the head has caught up with the tail,
  // wherever that is.
  std::string DrainTx() {
    std::string out;
    uint8_t v;
    while (ring::TakeTx(p, v)) out += static_cast<char>(v);
    return out;
  }
};

TEST_F(RingFixture, StringThatWouldFillTheRingExactlyIsRefusedWhole) {
  EXPECT_TRUE(ring::PutTxString(p, "abc"));
  EXPECT_FALSE(ring::PutTxString(p, "defgh"));  // 3 + 5 = 8: full
  // A refused string counts as one overflow, however many bytes it held.
  EXPECT_EQ(p.OverflowCount, 1);
  EXPECT_EQ(p.TxCount, 3);
  EXPECT_TRUE(ring::PutTxString(p, "defg"));
  EXPECT_EQ(DrainTx(), "abcdefg");
}

TEST_F(RingFixture, StringWrapsAroundTheEndOfTheStorage) {
  ASSERT_TRUE(ring::PutTxString(p, "123456"));
  EXPECT_EQ(DrainTx(), "123456");
  // Six bytes put and taken leave head and tail at 7, so two bytes go at the end and three at the
  // start.
  ASSERT_TRUE(ring::PutTxString(p, "abcde"));  // positions 7, 8, 1, 2, 3
  EXPECT_EQ(p.TxTail, 4);
  EXPECT_EQ(DrainTx(), "abcde");
  ASSERT_TRUE(ring::PutTxString(p, "xy"));  // 4, 5: one piece
  EXPECT_EQ(p.TxTail, 6);
  EXPECT_EQ(DrainTx(), "xy");
}

TEST_F(RingFixture, SingleBytesFillTheRingAndTheNextIsLost) {
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(ring::PutTx(p, static_cast<uint8_t>('a' + i)));
  EXPECT_FALSE(ring::PutTx(p, 'z'));
  EXPECT_EQ(p.OverflowCount, 1);
  EXPECT_EQ(DrainTx(), "abcdefgh");
  EXPECT_EQ(p.TxHead, 1);  // position 8 advanced to 1
}

TEST_F(RingFixture, SomeBytesTakeWhatFits) {
  const uint8_t data[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(ring::PutTxSome(p, data, 12), 8u);
  // A short count is not an overflow here: the return value tells the caller what is left to send.
  EXPECT_EQ(p.OverflowCount, 0);
  uint8_t v;
  ring::TakeTx(p, v);
  ring::TakeTx(p, v);
  EXPECT_EQ(ring::PutTxSome(p, data + 8, 4), 2u);
  // The escapes are octal: \10 is 8 and \12 is 10, the last byte that fitted.
  EXPECT_EQ(DrainTx(), std::string("\3\4\5\6\7\10\11\12"));
}

TEST_F(RingFixture, ReceivedBytesWrapAndWhatFindsTheRingFullIsCountedByteByByte) {
  const uint8_t data[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  uint8_t v;
  for (int i = 0; i < 5; ++i) ring::PutRx(p, 0);
  for (int i = 0; i < 5; ++i) ring::TakeRx(p, v);  // head and tail at 6
  EXPECT_EQ(ring::PutRxSome(p, data, 12), 8u);     // 6, 7, 8, then 1 to 5
  EXPECT_EQ(p.OverflowCount, 4);
  // Eight bytes bring the tail back to the head at 6, so equal positions can mean full as well as
  // empty; the count tells which.
  EXPECT_EQ(p.RxTail, 6);
  uint8_t out[8] = {};
  EXPECT_EQ(ring::TakeRxSome(p, out, 8), 8u);
  EXPECT_EQ(std::string(out, out + 8), std::string(data, data + 8));
}

TEST_F(RingFixture, UngetComesBeforeTheWaitingBytes) {
  ring::PutRx(p, 'b');
  ring::PutRx(p, 'c');
  ring::UngetRx(p, 'a');  // head moves back from 1 to 8
  EXPECT_EQ(p.RxHead, 8);
  std::string out;
  uint8_t v;
  while (ring::TakeRx(p, v)) out += static_cast<char>(v);
  EXPECT_EQ(out, "abc");
}

TEST_F(RingFixture, FullReceiveRingDropsAndUngetOverwritesTheNewest) {
  for (int i = 0; i < 8; ++i) ring::PutRx(p, static_cast<uint8_t>('a' + i));
  EXPECT_FALSE(ring::PutRx(p, 'z'));
  EXPECT_EQ(p.OverflowCount, 1);
  // The head steps back from 1 to 8, where the newest byte, h, was stored. That loss raises the
  // overflow count while the ring stays at 8 bytes.
  ring::UngetRx(p, 'Q');
  EXPECT_EQ(p.OverflowCount, 2);
  EXPECT_EQ(p.RxCount, 8);
  std::string out;
  uint8_t v;
  while (ring::TakeRx(p, v)) out += static_cast<char>(v);
  EXPECT_EQ(out, "Qabcdefg");
}

}  // namespace
