// An in-memory console for tests: keys come from a script, the cells can be
// read back, the clock is virtual and tones are recorded. A program that
// waits for a key after the script ran out ends the test with an exception
// that shows the screen, instead of hanging.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace console::headless {

struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Key words of a script: blank-separated tokens. A token is a named key
// (F1..F10, Enter, Esc, Tab, Backspace, Space, Up, Down, Left, Right, Home,
// End, PgUp, PgDn, Insert, Delete), Alt-<letter>, Ctrl-<letter>, or any other
// text, typed character by character (UTF-8, converted to CP437).
// Throws std::invalid_argument for an unknown named form such as "Alt-1".
std::vector<uint16_t> ParseKeys(std::string_view script);

class HeadlessConsole : public Backend {
 public:
  // Keys given to the program one at a time, whenever it waits for a key.
  void Keys(std::string_view script);
  // Text typed literally (blanks included), given like Keys.
  void Type(std::string_view utf8);
  void KeyWords(const std::vector<uint16_t>& words);
  // Keys that arrive at the next poll even when the program does not wait
  // (as a key pressed during a transfer); thread-safe.
  void KeysOnPoll(std::string_view script);
  size_t KeysLeft() const;

  // Screen read-back. x, y are 1-based screen coordinates.
  std::string Row(int y) const;  // 80 cells as UTF-8
  std::string TextAt(int x, int y, int len) const;
  uint8_t AttrAt(int x, int y) const;
  uint8_t CharAt(int x, int y) const;
  std::string Dump() const;  // every row, one per line

  // Sounds and waits as they were asked for: "tone 500", "sleep 10",
  // "tone 0", "bell".
  std::vector<std::string> Events;
  int Bells() const;
  void ClearEvents() { Events.clear(); }

  // When true, Sleep really sleeps (tests against a real peer); the virtual
  // clock advances either way.
  bool RealTime = false;
  // Thread-safe: a scripted peer may move the clock during a transfer.
  void SetClock(int hour, int minute, int second, int hundredths = 0);
  int PresentCount = 0;

  void Present() override;
  void PollInput(int timeoutMs, bool blocking) override;
  void Tone(int hz) override;
  void Bell() override;
  void Sleep(int ms) override;
  TimeOfDay Now() override;

 private:
  std::deque<uint16_t> script_;
  std::deque<uint16_t> onPoll_;
  mutable std::mutex mutex_;
  std::atomic<int64_t> clockMs_{10LL * 3600 * 1000};  // 10:00:00.00; a peer's thread may set it
};

// Resets the console, installs a fresh headless backend and sets the text
// mode for lines (25, 43 or 50). The backend lives until the next Install.
HeadlessConsole& Install(int lines = 25);

}  // namespace console::headless
