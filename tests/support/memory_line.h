// The line to a peer held in memory, for the protocols' tests and fuzz
// targets: what the peer says is queued with the time it arrives on a
// virtual clock, which only moves when the program waits; what the
// program writes is kept, and a peer may answer it as it comes. No thread,
// no sleep: a time-out costs nothing.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/link.h"

class MemoryLine : public transfer::Line {
 public:
  // The bytes arrive afterMs after the last thing queued (or after now,
  // when that was earlier).
  void Send(std::string_view bytes, int afterMs = 0);
  void SendByte(uint8_t byte, int afterMs = 0) { Send(std::string(1, static_cast<char>(byte)), afterMs); }
  // A key pressed afterMs after the last thing queued: a key word (scan
  // code << 8 | character), 0x1B for Escape.
  void PressKey(uint16_t word, int afterMs = 0);

  // Called with every write of the program, once it is in Written: the
  // peer's turn to answer.
  std::function<void(MemoryLine&, std::string_view)> OnWrite;
  // Called when the program asks for a key (a prompt) and none is queued:
  // the key the user types then. Without it the user presses Escape
  // (Exhausted).
  std::function<uint16_t(MemoryLine&)> OnKeyWanted;

  std::string Written;     // every byte the program wrote, in order
  int Flushes = 0;         // calls of Flush
  int64_t Now = 0;         // the virtual clock, in ms
  int64_t DayStartMs = 0;  // MsOfDay when Now is 0
  bool Exhausted = false;  // a wait without limit found nothing more to come (ended as Escape)
  // A wait with a limit, with nothing more to come, times out; after this
  // long without anything arriving it ends as Escape instead (Exhausted),
  // so a wait that only a key ends cannot spin for ever.
  int64_t IdleLimitMs = 600000;

  // What is still queued and has not arrived, as bytes (keys left out).
  std::string Pending() const;

  transfer::Wait Read(uint8_t* data, size_t count, size_t& got, int ms) override;
  bool Write(const uint8_t* data, size_t count) override;
  using transfer::Line::Write;
  void Unread(uint8_t byte) override;
  void Flush() override;
  uint16_t TakeKey() override;
  bool KeyPressed() override;
  int64_t NowMs() override { return Now; }
  int64_t MsOfDay() override { return (DayStartMs + Now) % 86400000; }
  void Pause(int ms) override;

 private:
  struct Event {
    int64_t At;
    bool IsKey;
    uint16_t Key;
    uint8_t Byte;
  };
  std::deque<Event> queue_;
  int64_t last_ = 0;         // when the last queued event arrives
  int64_t lastTraffic_ = 0;  // the last byte read or written
  int64_t lastArrival_ = 0;  // the last thing the peer's side delivered
  uint16_t key_ = 0;         // the key that ended a wait, for TakeKey
  void Queue(Event e, int afterMs);
};
