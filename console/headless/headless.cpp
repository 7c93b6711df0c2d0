/*
 * Runs a program without a terminal: scripted keys go in, and screen text, sounds and waits can be
 * checked afterwards. Script text becomes key words in one of two queues: one gives up a key at a
 * time when the program blocks for input, the other empties into the type-ahead buffer at whatever
 * poll comes next. Sounds and sleeps are logged in order, and sleeps also advance a virtual clock.
 * Screen read-back goes to the console's shared cells, so no copy is kept here. Install connects
 * all this to the console and must run first.
 */
#include "console/headless/headless.h"

#include <chrono>
#include <memory>
#include <thread>

#include "base/cp437.h"
#include "console/keydecode.h"

namespace console::headless {
namespace {

struct Named {
  const char* Name;
  uint16_t Word;
};

constexpr Named kNamed[] = {
    {"Enter", 0x1C0D}, {"Esc", 0x011B},  {"Tab", 0x0F09},  {"Backspace", 0x0E08}, {"Space", 0x3920},
    {"F1", 0x3B00},    {"F2", 0x3C00},   {"F3", 0x3D00},   {"F4", 0x3E00},        {"F5", 0x3F00},
    {"F6", 0x4000},    {"F7", 0x4100},   {"F8", 0x4200},   {"F9", 0x4300},        {"F10", 0x4400},
    {"Home", 0x4700},  {"Up", 0x4800},   {"PgUp", 0x4900}, {"Left", 0x4B00},      {"Right", 0x4D00},
    {"End", 0x4F00},   {"Down", 0x5000}, {"PgDn", 0x5100}, {"Insert", 0x5200},    {"Delete", 0x5300},
};

std::unique_ptr<HeadlessConsole> g_console;

void TypeInto(std::vector<uint16_t>& out, std::string_view utf8) {
  // The same key words the terminal decoder gives for typed characters.
  for (char c : base::Cp(utf8)) {
    auto ch = static_cast<uint8_t>(c);
    // A letter carries its scan code, so a gives 1E61h; characters from 80h up get scan code 0, so
    // é gives 0082h.
    uint16_t w = ch < 0x80 ? AsciiKeyWord(ch) : key::Word(0, ch);
    out.push_back(w ? w : key::Word(0, ch));
  }
}

// A key of kNamed (Enter, F1...): its word added, true.
bool AddNamedKey(std::string_view tok, std::vector<uint16_t>& out) {
  // Names match by exact case: "enter" is not in the table and ends up typed as five characters.
  bool found = false;
  for (const Named& n : kNamed)
    if (tok == n.Name) {
      out.push_back(n.Word);
      found = true;
    }
  return found;
}

// Alt- or Ctrl- and a letter: its word added, true; false for any other
// token. A modifier before anything but a letter is a fault of the script.
bool AddModifiedKey(std::string_view tok, std::vector<uint16_t>& out) {
  // A bare "Alt-" is too short to pass and is typed as text; a bare "Ctrl-" passes and throws
  // below.
  if (tok.size() <= 4 || (tok.substr(0, 4) != "Alt-" && tok.substr(0, 5) != "Ctrl-")) return false;
  bool alt = tok[0] == 'A';
  std::string_view rest = tok.substr(alt ? 4 : 5);
  uint8_t scan = rest.size() == 1 ? key::LetterScan(rest[0]) : 0;
  if (scan == 0) throw std::invalid_argument("unknown key " + std::string(tok));
  // Clearing bit 20h folds to upper case, so Ctrl-a gives 'A' - '@' = 1 and the word 1E01h.
  char upper = static_cast<char>(rest[0] & ~0x20);
  out.push_back(alt ? key::Word(scan, 0) : key::Word(scan, static_cast<uint8_t>(upper - '@')));
  return true;
}

}  // namespace

std::vector<uint16_t> ParseKeys(std::string_view script) {
  std::vector<uint16_t> out;
  size_t i = 0;
  while (i < script.size()) {
    while (i < script.size() && script[i] == ' ') ++i;
    size_t j = i;
    while (j < script.size() && script[j] != ' ') ++j;
    // Trailing blanks leave an empty token, which ends the script.
    if (j == i) break;
    std::string_view tok = script.substr(i, j - i);
    i = j;
    if (!AddNamedKey(tok, out) && !AddModifiedKey(tok, out)) TypeInto(out, tok);
  }
  return out;
}

void HeadlessConsole::Keys(std::string_view script) { KeyWords(ParseKeys(script)); }

void HeadlessConsole::Type(std::string_view utf8) {
  std::vector<uint16_t> words;
  TypeInto(words, utf8);
  KeyWords(words);
}

void HeadlessConsole::KeyWords(const std::vector<uint16_t>& words) {
  std::lock_guard lock(mutex_);
  script_.insert(script_.end(), words.begin(), words.end());
}

void HeadlessConsole::KeysOnPoll(std::string_view script) {
  // Parsed before locking: a bad token throws with the queue untouched.
  auto words = ParseKeys(script);
  std::lock_guard lock(mutex_);
  onPoll_.insert(onPoll_.end(), words.begin(), words.end());
}

// Keys already moved into the type-ahead buffer are not counted.
size_t HeadlessConsole::KeysLeft() const {
  std::lock_guard lock(mutex_);
  return script_.size() + onPoll_.size();
}

std::string HeadlessConsole::Row(int y) const { return TextAt(1, y, kColumns); }

std::string HeadlessConsole::TextAt(int x, int y, int len) const {
  std::string out;
  // Cut at the right edge: x = 78 with len 10 gives 3 cells.
  for (int i = 0; i < len && x - 1 + i < kColumns; ++i)
    base::AppendUtf8(out, base::Cp437ToUnicode(GetCell(x - 1 + i, y - 1).Ch));
  return out;
}

uint8_t HeadlessConsole::AttrAt(int x, int y) const { return GetCell(x - 1, y - 1).Attr; }
uint8_t HeadlessConsole::CharAt(int x, int y) const { return GetCell(x - 1, y - 1).Ch; }

std::string HeadlessConsole::Dump() const {
  std::string out;
  for (int y = 1; y <= ScreenRows(); ++y) out += Row(y) + "\n";
  return out;
}

int HeadlessConsole::Bells() const {
  int n = 0;
  for (const auto& e : Events) n += e == "bell";
  return n;
}

void HeadlessConsole::SetClock(int hour, int minute, int second, int hundredths) {
  clockMs_ = ((hour * 60LL + minute) * 60 + second) * 1000 + hundredths * 10;
}

void HeadlessConsole::Present() { ++PresentCount; }

void HeadlessConsole::PollInput(int timeoutMs, bool blocking) {
  {
    // Stays held while PushKey takes the keyboard's lock. The keyboard code polls with its own
    // lock released, so the two are taken in one order.
    std::lock_guard lock(mutex_);
    while (!onPoll_.empty() && PushKey(onPoll_.front())) onPoll_.pop_front();
    if (blocking) {
      if (script_.empty() && onPoll_.empty()) {
        throw ScriptExhausted("the program waits for a key after the key script ran out; screen:\n" + Dump());
      }
      // Only a blocking poll takes from script_, one key each time, so the poll in FlushKeyboard
      // cannot throw scripted keys away. A key refused by a full buffer stays queued.
      if (!script_.empty() && PushKey(script_.front())) script_.pop_front();
      return;
    }
  }
  // A non-blocking wait with a time limit stands for real time passing
  // (a serial wait): sleep a little so such loops do not spin.
  if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 10)));
}

// A Beep(800, 100) is logged as "bell", "tone 800", "sleep 100", "tone 0".
void HeadlessConsole::Tone(int hz) { Events.push_back("tone " + std::to_string(hz)); }
void HeadlessConsole::Bell() { Events.push_back("bell"); }

void HeadlessConsole::Sleep(int ms) {
  Events.push_back("sleep " + std::to_string(ms));
  clockMs_ += ms;
  if (RealTime) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TimeOfDay HeadlessConsole::Now() {
  // Loaded once so that all fields show the same instant even if another thread sets the clock;
  // the remainder wraps at midnight.
  int64_t t = clockMs_.load() % (24LL * 3600 * 1000);
  TimeOfDay tod;
  tod.Hour = static_cast<int>(t / 3600000);
  tod.Minute = static_cast<int>(t / 60000 % 60);
  tod.Second = static_cast<int>(t / 1000 % 60);
  tod.Hundredths = static_cast<int>(t / 10 % 100);
  return tod;
}

HeadlessConsole& Install(int lines) {
  // Detached first, so the console holds no pointer to the old backend when the assignment below
  // destroys it. References from an earlier Install die there too.
  SetBackend(nullptr);
  ResetConsole();
  g_console = std::make_unique<HeadlessConsole>();
  SetBackend(g_console.get());
  SetTextMode(lines);
  // SetTextMode may already have presented a frame.
  g_console->PresentCount = 0;
  return *g_console;
}

}  // namespace console::headless
