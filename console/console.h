// The text screen, keyboard, speaker and clock of the PC, as the rest of the
// program sees them. The screen is a grid of cells (CP437 character,
// attribute); drawing only changes cells, and a backend shows them (a real
// terminal, or an in-memory screen for tests). This is the only layer that
// knows about the terminal.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace console {

constexpr int kColumns = 80;
constexpr int kMaxRows = 50;

struct Cell {
  uint8_t Ch = ' ';
  uint8_t Attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// ---------------------------------------------------------------------------
// Screen cells ("text video memory"). Coordinates are 0-based screen
// positions here. Out-of-range reads give a blank, writes are ignored.
int ScreenRows();  // rows the adapter shows: 25 or 50
Cell GetCell(int col, int row);
void PutCell(int col, int row, Cell cell);
// Writes count cells of one row starting at col, cut at the right screen edge.
void PutCells(int col, int row, const Cell* cells, int count);
void ReadCells(int col, int row, Cell* cells, int count);

// Screen mode: 25 gives the 25-line mode; any other number the 8x8 font mode
// (50 rows on the emulated VGA). Either clears the screen and makes the whole
// screen the text window.
void SetTextMode(int lines);

// ---------------------------------------------------------------------------
// Text output state: the current text window (0-based screen bounds, read and
// written directly by the window layer), the cursor and the text attribute.
struct TextState {
  uint8_t Left = 0, Top = 0, Right = kColumns - 1, Bottom = 24;
  uint8_t Attr = 0x07;
  int CursorCol = 0;  // 0-based screen column
  int CursorRow = 0;  // 0-based screen row
};
TextState& Text();

// 1-based screen rectangle; ignored when off the screen or empty, else the
// cursor goes to (1, 1).
void SetWindow(int x1, int y1, int x2, int y2);
void GotoXY(int x, int y);  // window-relative, ignored outside the window
int WhereX();               // window-relative column
int WhereY();               // window-relative row
void SetAttr(uint8_t attr);
uint8_t Attr();
void TextColor(int color);  // above 15: blink bit plus color mod 16
void TextBackground(int color);
void LowVideo();  // clears the intensity bit of the foreground

// Writing at the cursor: wraps at the right edge, scrolls the window at the
// bottom. CR goes to column 1, LF one row down, BEL sounds, BS moves back.
void Write(std::string_view cp437);
void WriteChar(uint8_t ch);
void WriteLn(std::string_view cp437 = {});  // text, then a line break
void ClrScr();
void ClrEol();
void InsLine();
void DelLine();
// A line typed at the cursor with echo, up to maxLen (255) characters, ended
// by Enter; Backspace edits. The line break is echoed.
std::string ReadLine(int maxLen = 255);

// Cursor shape: start line after end line hides it.
void SetCursorShape(uint8_t start, uint8_t end);
bool CursorVisible();

// ---------------------------------------------------------------------------
// Keyboard: a BIOS-like type-ahead buffer of key words (scan code << 8 | char),
// 15 keys at most. Thread-safe: the serial wait and a test may poll from
// elsewhere.
namespace key {
constexpr uint16_t Word(uint8_t scan, uint8_t ch) { return static_cast<uint16_t>(scan << 8 | ch); }
// The scan codes are named as the keys are (key::Down), as enumerators would
// be.
// NOLINTBEGIN(readability-identifier-naming)
constexpr uint8_t F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F4 = 0x3E, F5 = 0x3F, F6 = 0x40, F7 = 0x41, F8 = 0x42, F9 = 0x43,
                  F10 = 0x44;
constexpr uint8_t Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B, Right = 0x4D, End = 0x4F, Down = 0x50, PgDn = 0x51,
                  Insert = 0x52, Delete = 0x53;
// NOLINTEND(readability-identifier-naming)
// The scan code of a letter key (also the Alt+letter code); 0 for a non-letter.
uint8_t LetterScan(char letter);
}  // namespace key

bool KeyPressed();            // a key (or the second byte of an extended key) waits
uint8_t ReadKey();            // waits; an extended key gives 0, then its scan code
void FlushKeyboard();         // empties the type-ahead buffer
void WaitForKey();            // waits until a key is available, without taking it
bool PushKey(uint16_t word);  // false when the buffer is full
bool PeekKeyWord(uint16_t& word);

// ---------------------------------------------------------------------------
// Speaker and time.
void Sound(int hz);
void NoSound();
void Delay(int ms);
struct TimeOfDay {
  int Hour = 0, Minute = 0, Second = 0, Hundredths = 0;
};
TimeOfDay GetTime();

// The tones that tell the user something (a refused key, the end of a
// transfer or of a sort, a search limit) go through Beep() rather than
// Sound(): a terminal without a speaker rings its bell for these only.
void Beep(int hz, int ms);
// A short click (entering a folder, marking a file): the speaker only.
void Click(int hz, int ms);

// ---------------------------------------------------------------------------
// Output to the backend is batched: drawing changes cells; the backend is
// updated when the program waits (key, Delay, Idle) and at most every 16 ms
// while it works. Flush() forces an update.
void Flush();
// Waits up to ms for terminal input (keys), showing the screen first; used by
// waits that also watch something else (the serial line).
void Idle(int ms);
// One wait on the keyboard and on another descriptor together (a serial
// line waiting for its peer): up to timeoutMs (-1: no limit) until a key
// reaches the type-ahead buffer or fd has something to read (or hung up),
// showing the screen first. Gives fd's poll events, 0 when it woke for a
// key or the time. A process asleep here wakes for nothing else.
short WaitForKeyOr(int fd, int timeoutMs);

// ---------------------------------------------------------------------------
// The backend behind the cells and keys.
class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the cells (all rows of the screen) and the cursor.
  virtual void Present() = 0;
  // Moves terminal input into the type-ahead buffer (PushKey). Waits up to
  // timeoutMs (0: do not wait, -1: no limit) for input to arrive.
  // blocking is true when the program cannot go on without a key
  // (ReadKey, WaitForKey on an empty buffer).
  virtual void PollInput(int timeoutMs, bool blocking) = 0;
  // PollInput that also ends when fd has events; gives them (0: none). A
  // backend without a descriptor of its own for the keys looks at fd and at
  // the keys in turn, every 10 ms.
  virtual short PollInputOr(int fd, int timeoutMs);
  // Drops keys the backend decoded but could not yet put into the full
  // type-ahead buffer (FlushKeyboard empties both).
  virtual void DiscardInput() {}
  virtual void Tone(int hz) = 0;  // 0: silence
  virtual void Bell() = 0;        // an audible signal where no speaker tone exists
  virtual void Sleep(int ms) = 0;
  virtual TimeOfDay Now() = 0;
  virtual void ModeChanged(int rows) { (void)rows; }
};

// Installs the backend (not owned); nullptr leaves a silent, keyless screen.
void SetBackend(Backend* backend);
Backend* CurrentBackend();

// Puts every piece of console state back to its start values (tests).
void ResetConsole();

// Count of cell writes since start; backends use it to skip unchanged frames.
uint64_t ChangeCounter();

}  // namespace console
