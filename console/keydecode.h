// Turns the bytes a terminal sends into BIOS key words (scan code << 8 |
// character), as the keyboard of the PC would have produced them.
//
// The decoder is a state machine fed one byte at a time; it never looks at a
// clock. A lone Esc cannot be told from the start of an escape sequence until
// some time has passed without a following byte: the caller measures that
// time (kLoneEscDelayMs) and then calls KeyDecoderTimeout. Tests drive both
// calls from byte strings.
//
// Understood: UTF-8 text (as its code-page-437 byte; characters CP437 lacks
// are dropped), control characters, the CSI and SS3 forms of xterm, tmux,
// screen, rxvt and the Linux console, xterm modifier parameters and rxvt
// modifier suffixes (both give the unmodified key), Esc + letter or digit as
// Alt, and extra strings taken from the terminal's description. A sequence
// that is not understood is dropped whole, up to its final byte.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace console {

constexpr int kLoneEscDelayMs = 25;

struct KeySequence {
  std::string Bytes;
  uint16_t Word = 0;
};

struct KeyDecoder {
  enum class Mode : uint8_t { Ground, Utf8, Esc, Csi, Ss3 };
  Mode State = Mode::Ground;
  std::string Pending;             // bytes of the escape sequence read so far
  bool Overlong = false;           // the sequence outgrew Pending: skip to its final byte
  char32_t CodePoint = 0;          // UTF-8 character being assembled
  int Utf8Left = 0;                // continuation bytes still expected
  std::vector<KeySequence> Extra;  // strings from the terminal description
};

// Adds a string the terminal sends for a key (only strings starting with
// Esc are taken; the built-in forms stay).
void AddKeySequence(KeyDecoder& d, std::string_view bytes, uint16_t word);

// Feeds one byte; decoded key words are appended to out.
void FeedKeyByte(KeyDecoder& d, uint8_t byte, std::vector<uint16_t>& out);
void FeedKeyBytes(KeyDecoder& d, std::string_view bytes, std::vector<uint16_t>& out);

// True while bytes wait for more (an Esc, a partial sequence or character):
// the caller then calls KeyDecoderTimeout once kLoneEscDelayMs passed with
// no new byte.
bool KeyDecoderPending(const KeyDecoder& d);

// No byte came after the pending ones: a lone Esc is the Esc key, Esc O is
// Alt+O, anything else incomplete is dropped.
void KeyDecoderTimeout(KeyDecoder& d, std::vector<uint16_t>& out);

// The word the PC keyboard gives for a printable ASCII character (US layout
// scan codes) or a control character; 0 when there is none.
uint16_t AsciiKeyWord(uint8_t ch);

// Decodes a whole byte string as if it arrived at once and then the delay
// passed (tests, terminfo checks).
std::vector<uint16_t> DecodeKeys(std::string_view bytes);

}  // namespace console
