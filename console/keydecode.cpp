#include "console/keydecode.h"

#include "console/console.h"
#include "base/cp437.h"

namespace console {
namespace {

constexpr uint16_t kEsc = 0x011B, kEnter = 0x1C0D, kBackspace = 0x0E08, kTab = 0x0F09;
constexpr uint16_t kShiftTab = 0x0F00;
constexpr size_t kMaxSequence = 32;

constexpr uint16_t Ext(uint8_t scan) { return key::Word(scan, 0); }

// US-layout scan codes of the printable ASCII characters 20h-7Eh (the
// shifted and unshifted character of a key share its scan code).
constexpr uint8_t kPrintableScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ' '-'/'
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // '0'-'?'
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // '@'-'O'
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // 'P'-'_'
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // '`'-'o'
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // 'p'-'~'
};

bool IsLetter(uint8_t b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }
bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }
bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

void Reset(KeyDecoder& d) {
  d.State = KeyDecoder::Mode::Ground;
  d.Pending.clear();
  d.Overlong = false;
  d.Utf8Left = 0;
}

void Emit(KeyDecoder& d, std::vector<uint16_t>& out, uint16_t word) {
  if (word != 0) out.push_back(word);
  Reset(d);
}

// The key of a letter final byte shared by the CSI and SS3 forms
// (ESC [ A, ESC O A, ESC [ 1 ; 5 A, ESC O P ...).
uint16_t LetterFinalKey(uint8_t f) {
  switch (f) {
    case 'A': return Ext(key::Up);
    case 'B': return Ext(key::Down);
    case 'C': return Ext(key::Right);
    case 'D': return Ext(key::Left);
    case 'H': return Ext(key::Home);
    case 'F': return Ext(key::End);
    case 'P': return Ext(key::F1);
    case 'Q': return Ext(key::F2);
    case 'R': return Ext(key::F3);
    case 'S': return Ext(key::F4);
    case 'Z': return kShiftTab;
    default: return 0;
  }
}

// ESC [ n ~ (and rxvt's ESC [ n $, n ^, n @): the editing and function keys.
uint16_t TildeKey(int n) {
  switch (n) {
    case 1:
    case 7: return Ext(key::Home);
    case 4:
    case 8: return Ext(key::End);
    case 2: return Ext(key::Insert);
    case 3: return Ext(key::Delete);
    case 5: return Ext(key::PgUp);
    case 6: return Ext(key::PgDn);
    default: break;
  }
  if (n >= 11 && n <= 15) return Ext(static_cast<uint8_t>(key::F1 + n - 11));
  if (n >= 17 && n <= 21) return Ext(static_cast<uint8_t>(key::F6 + n - 17));
  return 0;  // F11, F12 and above: the PC keyboard read through the BIOS has none
}

// Pre: Pending is ESC [ followed by parameter bytes and ends with its final
// byte. Modifier parameters are dropped: a modified key reads as the key.
uint16_t CsiKey(const std::string& seq) {
  uint8_t final = static_cast<uint8_t>(seq.back());
  std::string_view params(seq.data() + 2, seq.size() - 3);
  if (!params.empty() && params[0] == '[')  // Linux console F1-F5: ESC [ [ A..E
    return params.size() == 1 && final >= 'A' && final <= 'E' ? Ext(static_cast<uint8_t>(key::F1 + final - 'A')) : 0;
  int first = 0;
  size_t i = 0;
  for (; i < params.size() && IsDigit(params[i]); ++i) first = first * 10 + (params[i] - '0');
  for (size_t j = i; j < params.size(); ++j)
    if (!IsDigit(params[j]) && params[j] != ';') return 0;  // private or unknown forms
  if (first > 1000) return 0;
  if (final == '~' || final == '$' || final == '^' || final == '@') return TildeKey(first);
  if (first > 1) return 0;
  return LetterFinalKey(final);
}

// Pre: Pending is ESC O, optional parameter bytes, then its final byte.
uint16_t Ss3Key(const std::string& seq) {
  uint8_t final = static_cast<uint8_t>(seq.back());
  if (final == 'M') return kEnter;  // keypad Enter in application mode
  if (final >= 'a' && final <= 'd') return LetterFinalKey(static_cast<uint8_t>(final - 'a' + 'A'));  // rxvt Ctrl+arrow
  if (final >= 'j' && final <= 'y') {
    static constexpr char kKeypad[] = "*+,-./0123456789";
    return AsciiKeyWord(static_cast<uint8_t>(kKeypad[final - 'j']));
  }
  return LetterFinalKey(final);
}

uint16_t AltKey(uint8_t b) {
  if (IsLetter(b)) return Ext(key::LetterScan(static_cast<char>(b)));
  if (b == '0') return Ext(0x81);
  return Ext(static_cast<uint8_t>(0x78 + b - '1'));  // Alt+1 .. Alt+9
}

void FeedGround(KeyDecoder& d, uint8_t b, std::vector<uint16_t>& out);

void Utf8Done(KeyDecoder& d, std::vector<uint16_t>& out, int length) {
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  char32_t cp = d.CodePoint;
  Reset(d);
  if (cp < kMin[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
  uint8_t ch = 0;
  // The glyphs of the control range (☺, ♥, ▲ ...) are not typed as keys:
  // their bytes would read as Ctrl+letter.
  if (!base::UnicodeToCp437(cp, ch) || ch < 0x20 || ch == 0x7F) return;
  out.push_back(key::Word(0, ch));
}

void FeedUtf8(KeyDecoder& d, uint8_t b, std::vector<uint16_t>& out) {
  if ((b & 0xC0) != 0x80) {  // broken character: drop it, the byte starts afresh
    Reset(d);
    FeedGround(d, b, out);
    return;
  }
  d.CodePoint = d.CodePoint << 6 | (b & 0x3F);
  d.Pending.push_back(static_cast<char>(b));
  if (--d.Utf8Left == 0) Utf8Done(d, out, static_cast<int>(d.Pending.size()));
}

void FeedGround(KeyDecoder& d, uint8_t b, std::vector<uint16_t>& out) {
  if (b == 0x1B) {
    d.State = KeyDecoder::Mode::Esc;
    d.Pending.assign(1, '\x1b');
    return;
  }
  if (b < 0x80) {
    if (uint16_t w = AsciiKeyWord(b)) out.push_back(w);
    return;
  }
  int more = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF4 ? 3 : 0;
  if (more == 0) return;  // stray continuation or invalid lead byte
  d.State = KeyDecoder::Mode::Utf8;
  d.Pending.assign(1, static_cast<char>(b));
  d.Utf8Left = more;
  d.CodePoint = b & (0x3F >> more);
}

bool MatchExtra(KeyDecoder& d, std::vector<uint16_t>& out) {
  for (const KeySequence& s : d.Extra)
    if (s.Bytes == d.Pending) {
      Emit(d, out, s.Word);
      return true;
    }
  return false;
}

// Pre: Pending is ESC and b.
void FeedEsc(KeyDecoder& d, uint8_t b, std::vector<uint16_t>& out) {
  if (b == '[') {
    d.State = KeyDecoder::Mode::Csi;
  } else if (b == 'O') {
    d.State = KeyDecoder::Mode::Ss3;
  } else if (b == 0x1B) {  // Esc pressed twice
    out.push_back(kEsc);
    d.Pending.assign(1, '\x1b');
  } else if (IsLetter(b) || IsDigit(b)) {
    Emit(d, out, AltKey(b));
  } else {  // Esc, then an ordinary key
    out.push_back(kEsc);
    Reset(d);
    FeedGround(d, b, out);
  }
}

// Inside ESC [ ... or ESC O ...: parameter and intermediate bytes gather
// until the final byte; a control byte breaks the sequence off.
void FeedSequence(KeyDecoder& d, uint8_t b, std::vector<uint16_t>& out) {
  bool csi = d.State == KeyDecoder::Mode::Csi;
  if (b < 0x20 || b >= 0x7F) {
    Reset(d);
    FeedGround(d, b, out);
    return;
  }
  if (csi && d.Pending.size() == 3 && b == '[') return;  // ESC [ [ : Linux console F1-F5 follow
  bool linuxFinal = csi && d.Pending.size() == 4 && d.Pending[2] == '[';
  bool rxvtShift = csi && b == '$';
  if (!IsFinal(b) && !rxvtShift && !linuxFinal) return;
  if (d.Overlong) return Emit(d, out, 0);
  uint16_t w = csi ? CsiKey(d.Pending) : Ss3Key(d.Pending);
  Emit(d, out, w);
}

}  // namespace

uint16_t AsciiKeyWord(uint8_t ch) {
  switch (ch) {
    case 8:
    case 0x7F: return kBackspace;
    case 9: return kTab;
    case 10:
    case 13: return kEnter;
    case 0x1B: return kEsc;
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    default: break;
  }
  if (ch >= 1 && ch <= 26) return key::Word(key::LetterScan(static_cast<char>('A' + ch - 1)), ch);
  if (ch >= 0x20 && ch <= 0x7E) return key::Word(kPrintableScan[ch - 0x20], ch);
  return 0;
}

void AddKeySequence(KeyDecoder& d, std::string_view bytes, uint16_t word) {
  if (bytes.size() < 2 || bytes[0] != '\x1b' || bytes.size() > kMaxSequence || word == 0) return;
  for (const KeySequence& s : d.Extra)
    if (s.Bytes == bytes) return;
  d.Extra.push_back(KeySequence{std::string(bytes), word});
}

void FeedKeyByte(KeyDecoder& d, uint8_t b, std::vector<uint16_t>& out) {
  using Mode = KeyDecoder::Mode;
  switch (d.State) {
    case Mode::Ground: FeedGround(d, b, out); return;
    case Mode::Utf8: FeedUtf8(d, b, out); return;
    case Mode::Esc:
    case Mode::Csi:
    case Mode::Ss3: break;
  }
  if (d.Pending.size() < kMaxSequence)
    d.Pending.push_back(static_cast<char>(b));
  else
    d.Overlong = true;
  if (!d.Overlong && b != 0x1B && MatchExtra(d, out)) return;
  if (d.State == Mode::Esc) return FeedEsc(d, b, out);
  FeedSequence(d, b, out);
}

void FeedKeyBytes(KeyDecoder& d, std::string_view bytes, std::vector<uint16_t>& out) {
  for (char c : bytes) FeedKeyByte(d, static_cast<uint8_t>(c), out);
}

bool KeyDecoderPending(const KeyDecoder& d) { return d.State != KeyDecoder::Mode::Ground; }

void KeyDecoderTimeout(KeyDecoder& d, std::vector<uint16_t>& out) {
  using Mode = KeyDecoder::Mode;
  if (d.State == Mode::Esc) return Emit(d, out, kEsc);
  if (d.State == Mode::Ss3 && d.Pending.size() == 2) return Emit(d, out, Ext(key::LetterScan('O')));
  Reset(d);
}

std::vector<uint16_t> DecodeKeys(std::string_view bytes) {
  KeyDecoder d;
  std::vector<uint16_t> out;
  FeedKeyBytes(d, bytes, out);
  KeyDecoderTimeout(d, out);
  return out;
}

}  // namespace console
