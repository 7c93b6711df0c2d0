/*
 * Keeps the type-ahead ring between the backend, which pushes key words, and the program, which
 * takes them a byte at a time. Readers look at the ring first and poll the backend only when it
 * holds nothing. One mutex guards the ring and the half-read key.
 */
#include <array>
#include <cctype>
#include <mutex>

#include "console/console.h"

namespace console {
namespace {

// The BIOS ring: 16 words, one always free, so 15 keys.
struct TypeAhead {
  std::array<uint16_t, 16> Words{};
  // Head is the next word to read, Tail the next free slot; equal means empty.
  int Head = 0, Tail = 0;
  int PendingScan = -1;  // second byte of an extended key already half read
};

// Released before each poll, so a backend waiting for input does not block other threads.
std::recursive_mutex g_mutex;
TypeAhead g_keys;

bool Empty() { return g_keys.Head == g_keys.Tail; }

void Poll(int timeoutMs, bool blocking) {
  if (Backend* b = CurrentBackend()) b->PollInput(timeoutMs, blocking);
}

}  // namespace

void ResetKeyboard() {
  std::lock_guard lock(g_mutex);
  g_keys = TypeAhead{};
}

namespace key {
uint8_t LetterScan(char letter) {
  static constexpr std::array<uint8_t, 26> kScan = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  int c = std::toupper(static_cast<unsigned char>(letter));
  if (c < 'A' || c > 'Z') return 0;
  return kScan[c - 'A'];
}
}  // namespace key

bool PushKey(uint16_t word) {
  std::lock_guard lock(g_mutex);
  // With Tail at 15 and Head at 0, next wraps to 0 and the key is refused.
  int next = (g_keys.Tail + 1) % 16;
  if (next == g_keys.Head) return false;
  g_keys.Words[g_keys.Tail] = word;
  g_keys.Tail = next;
  return true;
}

bool PeekKeyWord(uint16_t& word) {
  std::lock_guard lock(g_mutex);
  if (Empty()) return false;
  word = g_keys.Words[g_keys.Head];
  return true;
}

bool KeyPressed() {
  {
    std::lock_guard lock(g_mutex);
    if (g_keys.PendingScan >= 0 || !Empty()) return true;
  }
  Poll(0, false);
  std::lock_guard lock(g_mutex);
  return !Empty();
}

void WaitForKey() {
  for (;;) {
    {
      std::lock_guard lock(g_mutex);
      if (g_keys.PendingScan >= 0 || !Empty()) return;
    }
    if (!CurrentBackend()) return;  // nothing can ever arrive
    // Shows batched drawing before the program goes to sleep.
    Flush();
    // A poll may bring no key, hence the loop.
    Poll(-1, true);
  }
}

uint8_t ReadKey() {
  WaitForKey();
  std::lock_guard lock(g_mutex);
  if (g_keys.PendingScan >= 0) {
    auto scan = static_cast<uint8_t>(g_keys.PendingScan);
    g_keys.PendingScan = -1;
    return scan;
  }
  // Reached with an empty ring when no backend is installed.
  if (Empty()) return 0;
  uint16_t w = g_keys.Words[g_keys.Head];
  g_keys.Head = (g_keys.Head + 1) % 16;
  auto ch = static_cast<uint8_t>(w & 0xFF);
  // F1 (3B00h) gives 0 now and 3Bh on the next call.
  if (ch == 0) g_keys.PendingScan = w >> 8;
  return ch;
}

void FlushKeyboard() {
  // Keys typed on the terminal but not yet decoded count as typed ahead.
  Poll(0, false);
  // Comes after the poll and before the ring is emptied, so keys the poll brought in are dropped
  // as well.
  if (Backend* b = CurrentBackend()) b->DiscardInput();
  std::lock_guard lock(g_mutex);
  g_keys.Head = g_keys.Tail = 0;
}

}  // namespace console
