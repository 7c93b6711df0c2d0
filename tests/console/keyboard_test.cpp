/*
 * Exercises the console's key buffer through its public calls. PushKey takes words with the scan
 * code in the high byte and the character in the low byte, and ReadKey hands them back in arrival
 * order. Two tests run on the headless console, while the flush test installs its own counting
 * backend.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/headless/headless.h"

namespace {

// A backend that counts how often the keyboard asked it to drop decoded keys.
struct CountingBackend : console::headless::HeadlessConsole {
  int Discards = 0;
  void DiscardInput() override { ++Discards; }
};

}  // namespace

TEST(Keyboard, TypeAheadHoldsFifteenKeys) {
  console::headless::Install(25);
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(console::PushKey(console::key::Word(0x1E, 'a' + i))) << i;
  // The sixteenth key is refused and displaces nothing, as the read-back below shows.
  EXPECT_FALSE(console::PushKey(0x3062));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(console::ReadKey(), 'a' + i);
  EXPECT_FALSE(console::KeyPressed());
}

TEST(Keyboard, PeekLeavesTheKeyAndExtendedKeysComeInTwoBytes) {
  console::headless::Install(25);
  console::PushKey(0x4800);
  console::PushKey(0x1C0D);
  uint16_t w = 0;
  ASSERT_TRUE(console::PeekKeyWord(w));
  EXPECT_EQ(w, 0x4800);
  EXPECT_TRUE(console::KeyPressed());
  ASSERT_TRUE(console::PeekKeyWord(w));
  EXPECT_EQ(w, 0x4800);
  // The low byte of 4800h is zero, so this read gives 0 and the next gives 48h.
  EXPECT_EQ(console::ReadKey(), 0);
  EXPECT_TRUE(console::KeyPressed());  // the scan code still waits
  EXPECT_EQ(console::ReadKey(), 0x48);
  EXPECT_EQ(console::ReadKey(), 13);
  EXPECT_FALSE(console::KeyPressed());
}

TEST(Keyboard, FlushEmptiesTheBufferAndTheBackendQueue) {
  console::SetBackend(nullptr);
  console::ResetConsole();
  CountingBackend backend;
  console::SetBackend(&backend);
  console::PushKey(0x1E61);
  console::PushKey(0x3062);
  console::FlushKeyboard();
  EXPECT_FALSE(console::KeyPressed());
  EXPECT_EQ(backend.Discards, 1);
  console::PushKey(0x2E63);  // typing goes on after a flush
  EXPECT_EQ(console::ReadKey(), 'c');
  // The backend is a local object, so it is detached before it goes out of scope.
  console::SetBackend(nullptr);
}
