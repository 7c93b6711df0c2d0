/*
 * Simulates a serial peer on a virtual clock: events wait in one queue, and Read moves Now forward
 * to their arrival times instead of sleeping. Write hands the bytes to OnWrite, which may queue
 * answers before the program reads again. A key met by Read is held in key_ until TakeKey fetches
 * it.
 */
#include "support/memory_line.h"

#include <algorithm>

using transfer::Wait;

void MemoryLine::Queue(Event e, int afterMs) {
  // With last_ 40, Now 100 and afterMs 5 the event arrives at 105, and a second one with 5 at 110.
  last_ = std::max(last_, Now) + afterMs;
  e.At = last_;
  queue_.push_back(e);
}

void MemoryLine::Send(std::string_view bytes, int afterMs) {
  for (size_t i = 0; i < bytes.size(); ++i)
    Queue(Event{0, false, 0, static_cast<uint8_t>(bytes[i])}, i == 0 ? afterMs : 0);
}

void MemoryLine::PressKey(uint16_t word, int afterMs) { Queue(Event{0, true, word, 0}, afterMs); }

std::string MemoryLine::Pending() const {
  std::string out;
  for (const Event& e : queue_)
    if (!e.IsKey) out += static_cast<char>(e.Byte);
  return out;
}

Wait MemoryLine::Read(uint8_t* data, size_t count, size_t& got, int ms) {
  got = 0;
  const int64_t deadline = ms == transfer::kNoLimit ? INT64_MAX : Now + ms;
  bool keyed = false;
  while (got < count) {
    if (queue_.empty()) {
      if (ms == transfer::kNoLimit || Now - lastArrival_ >= IdleLimitMs) {
        // Nothing will ever come: the wait ends as the user would end it.
        Exhausted = true;
        queue_.push_back(Event{Now, true, 0x1B, 0});
      } else {
        // Jumps to whichever comes first, the deadline or the idle limit; at the idle limit the
        // next round queues Escape.
        Now = std::min(deadline, lastArrival_ + IdleLimitMs);
        if (Now >= deadline) return Wait::Timeout;
        continue;
      }
    }
    Event e = queue_.front();
    // The event stays queued for a later Read, and bytes already copied remain counted in got.
    if (e.At > deadline) {
      Now = deadline;
      return Wait::Timeout;
    }
    Now = std::max(Now, e.At);
    lastArrival_ = Now;
    queue_.pop_front();
    if (e.IsKey) {
      if (key_ == 0) key_ = e.Key;
      // A limited wait ends at the key; one without limit stores a 0 byte in its place and reads
      // on until count is reached.
      if (ms != transfer::kNoLimit) return Wait::Key;
      keyed = true;
      data[got++] = 0;
      continue;
    }
    lastTraffic_ = Now;
    data[got++] = e.Byte;
  }
  return keyed ? Wait::Key : Wait::Done;
}

bool MemoryLine::Write(const uint8_t* data, size_t count) {
  std::string_view bytes(reinterpret_cast<const char*>(data), count);
  Written.append(bytes);
  lastTraffic_ = Now;
  if (OnWrite) OnWrite(*this, bytes);
  return true;
}

void MemoryLine::Unread(uint8_t byte) { queue_.push_front(Event{Now, false, 0, byte}); }

void MemoryLine::Flush() {
  ++Flushes;
  while (!queue_.empty() && !queue_.front().IsKey && queue_.front().At <= Now) queue_.pop_front();
}

uint16_t MemoryLine::TakeKey() {
  if (key_ == 0) {
    // A key the program asks for without a wait having ended: the next one queued.
    for (auto it = queue_.begin(); it != queue_.end(); ++it)
      if (it->IsKey) {
        // The key may lie behind bytes not yet read; those stay queued while the clock moves to
        // the key's arrival.
        Now = std::max(Now, it->At);
        key_ = it->Key;
        queue_.erase(it);
        break;
      }
  }
  if (key_ == 0 && OnKeyWanted) key_ = OnKeyWanted(*this);
  if (key_ == 0) {
    // Asked for a key that will never come: the user would press Escape.
    Exhausted = true;
    key_ = 0x1B;
  }
  uint16_t k = key_;
  key_ = 0;
  return k;
}

bool MemoryLine::KeyPressed() {
  if (key_ != 0) return true;
  for (const Event& e : queue_)
    if (e.At > Now)
      return false;
    else if (e.IsKey)
      return true;
  return false;
}

// Counts from the last byte read or written: with traffic at 50 and ms 20, Now 60 becomes 70, but
// Now 80 stays.
void MemoryLine::Pause(int ms) { Now = std::max(Now, lastTraffic_ + ms); }
