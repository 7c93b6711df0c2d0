// The line to the peer, as every protocol sees it: a block read with a
// time limit, a write, waiting for it to leave, dropping what came, the keys that end a wait, and
// the clock. One implementation is the serial port (transfer/serial_line.h);
// the tests hold the peer in memory with a clock of their own, so no
// protocol reads the clock, the keyboard or a port itself.
#pragma once
#include <cstddef>
#include <cstdint>

namespace transfer {

// A read that waits as long as it takes.
constexpr int kNoLimit = -1;

enum class Wait { Done, Timeout, Key };

struct Line {
  virtual ~Line() = default;

  // Reads count bytes into data; got tells how many came.
  // With a limit (ms): Done when all came, Timeout when the time ran out
  // first, Key when a key was pressed first (the key waits for TakeKey; a
  // byte read meanwhile waits for the next read).
  // With kNoLimit a key does not end the read: the byte being waited for
  // when it was pressed reads as 0 (a packet broken by the user), the
  // keyboard is emptied, and the result is Key, the first such key waiting
  // for TakeKey. A closed line reads as zeros.
  virtual Wait Read(uint8_t* data, size_t count, size_t& got, int ms) = 0;
  // Queues the bytes, waiting for room as long as it takes. False when a
  // key ended that wait (kept for TakeKey, the keyboard emptied) or the
  // line is closed; what was not queued is then dropped.
  virtual bool Write(const uint8_t* data, size_t count) = 0;
  // Puts a byte back in front of what waits to be read.
  virtual void Unread(uint8_t byte) = 0;
  // Drops what was received and not read.
  virtual void Flush() = 0;
  // The key that ended a wait, as a key word (scan code << 8 | character):
  // the one a read without limit or a write kept, else the next key typed.
  virtual uint16_t TakeKey() = 0;
  // A key waits to be taken.
  virtual bool KeyPressed() = 0;

  // The clock: milliseconds from any fixed point, for time limits, and the
  // milliseconds of the day (to the hundredth of a second the clock of
  // the day gives), for the statistics.
  virtual int64_t NowMs() = 0;
  virtual int64_t MsOfDay() = 0;
  int32_t SecondsOfDay() { return static_cast<int32_t>(MsOfDay() / 1000); }
  // Waits what is left of ms since the line last carried a byte.
  virtual void Pause(int ms) = 0;

  bool Write(const char* data, size_t count) { return Write(reinterpret_cast<const uint8_t*>(data), count); }
  bool WriteByte(uint8_t byte) { return Write(&byte, 1); }
};

}  // namespace transfer
