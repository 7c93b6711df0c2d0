/*
 * Converts text between the calculator's 8-bit codes, Unicode and CP437. One table, indexed by
 * code less 80h, serves both directions: outgoing text takes from it a CP437 byte or a backslash
 * sequence, incoming text is searched for those same sequences and mapped back through an inverse
 * built from the table on first use. Codes below 80h have no row and are handled by range tests in
 * each function. The two directions agree only because they share the table, so a change to a row
 * changes both.
 */
#include "hp48/charset.h"

#include <array>

#include "base/cp437.h"

namespace hp48 {
namespace {

// 80h to FFh: what each code shows as, and its backslash sequence when it
// has one of its own (those the GX's translating Kermit writes; the rest
// it writes "\nnn").
struct Upper {
  char32_t Unicode;
  // Three characters, backslash included, wherever it is set: ReadSequence compares and skips
  // exactly that many. nullptr leaves the code to the decimal form.
  const char* Trigraph;
};
// The position of a row is its code: 8Dh, the right arrow, is row 13. Rows must not be reordered
// or dropped. A missing one would shift all that follow and still compile, the last row being
// filled with zeros.
constexpr Upper kUpper[128] = {{U'∠', "\\<)"},
                               {U'x', "\\x-"},
                               {U'∇', "\\.V"},
                               {U'√', "\\v/"},
                               {U'∫', "\\.S"},
                               {U'Σ', "\\GS"},
                               {U'▶', "\\|>"},
                               {U'π', "\\pi"},
                               {U'∂', "\\.d"},
                               {U'≤', "\\<="},
                               {U'≥', "\\>="},
                               {U'≠', "\\=/"},
                               {U'α', "\\Ga"},
                               {U'→', "\\->"},
                               {U'←', "\\<-"},
                               {U'↓', "\\|v"},
                               {U'↑', "\\|^"},
                               {U'γ', "\\Gg"},
                               {U'δ', "\\Gd"},
                               {U'ε', "\\Ge"},
                               {U'η', "\\Gn"},
                               {U'θ', "\\Gh"},
                               {U'λ', "\\Gl"},
                               {U'ρ', "\\Gr"},
                               {U'σ', "\\Gs"},
                               {U'τ', "\\Gt"},
                               {U'ω', "\\Gw"},
                               {U'Δ', "\\GD"},
                               {U'Π', "\\PI"},
                               {U'Ω', "\\GW"},
                               {U'■', "\\[]"},
                               {U'∞', "\\oo"},
                               // A0h to FFh: ISO 8859-1, eight of them with sequences of their own.
                               {0xA0, nullptr},
                               {0xA1, nullptr},
                               {0xA2, nullptr},
                               {0xA3, nullptr},
                               {0xA4, nullptr},
                               {0xA5, nullptr},
                               {0xA6, nullptr},
                               {0xA7, nullptr},
                               {0xA8, nullptr},
                               {0xA9, nullptr},
                               {0xAA, nullptr},
                               {0xAB, "\\<<"},
                               {0xAC, nullptr},
                               {0xAD, nullptr},
                               {0xAE, nullptr},
                               {0xAF, nullptr},
                               {0xB0, "\\^o"},
                               {0xB1, nullptr},
                               {0xB2, nullptr},
                               {0xB3, nullptr},
                               {0xB4, nullptr},
                               {0xB5, "\\Gm"},
                               {0xB6, nullptr},
                               {0xB7, nullptr},
                               {0xB8, nullptr},
                               {0xB9, nullptr},
                               {0xBA, nullptr},
                               {0xBB, "\\>>"},
                               {0xBC, nullptr},
                               {0xBD, nullptr},
                               {0xBE, nullptr},
                               {0xBF, nullptr},
                               {0xC0, nullptr},
                               {0xC1, nullptr},
                               {0xC2, nullptr},
                               {0xC3, nullptr},
                               {0xC4, nullptr},
                               {0xC5, nullptr},
                               {0xC6, nullptr},
                               {0xC7, nullptr},
                               {0xC8, nullptr},
                               {0xC9, nullptr},
                               {0xCA, nullptr},
                               {0xCB, nullptr},
                               {0xCC, nullptr},
                               {0xCD, nullptr},
                               {0xCE, nullptr},
                               {0xCF, nullptr},
                               {0xD0, nullptr},
                               {0xD1, nullptr},
                               {0xD2, nullptr},
                               {0xD3, nullptr},
                               {0xD4, nullptr},
                               {0xD5, nullptr},
                               {0xD6, nullptr},
                               {0xD7, "\\.x"},
                               {0xD8, "\\O/"},
                               {0xD9, nullptr},
                               {0xDA, nullptr},
                               {0xDB, nullptr},
                               {0xDC, nullptr},
                               {0xDD, nullptr},
                               {0xDE, nullptr},
                               {0xDF, "\\Gb"},
                               {0xE0, nullptr},
                               {0xE1, nullptr},
                               {0xE2, nullptr},
                               {0xE3, nullptr},
                               {0xE4, nullptr},
                               {0xE5, nullptr},
                               {0xE6, nullptr},
                               {0xE7, nullptr},
                               {0xE8, nullptr},
                               {0xE9, nullptr},
                               {0xEA, nullptr},
                               {0xEB, nullptr},
                               {0xEC, nullptr},
                               {0xED, nullptr},
                               {0xEE, nullptr},
                               {0xEF, nullptr},
                               {0xF0, nullptr},
                               {0xF1, nullptr},
                               {0xF2, nullptr},
                               {0xF3, nullptr},
                               {0xF4, nullptr},
                               {0xF5, nullptr},
                               {0xF6, nullptr},
                               {0xF7, "\\:-"},
                               {0xF8, nullptr},
                               {0xF9, nullptr},
                               {0xFA, nullptr},
                               {0xFB, nullptr},
                               {0xFC, nullptr},
                               {0xFD, nullptr},
                               {0xFE, nullptr},
                               {0xFF, nullptr}};

// The CP437 byte of a code from 80h up, 0 when there is none. Only CP437's
// upper half counts: its bytes below 20h draw symbols on screen but are
// control codes in a text; 81h's plain x is not x-bar.
uint8_t Cp437Of(uint8_t ch) {
  uint8_t out = 0;
  // A CP437 byte below 80h counts as none, which also frees 0 to mean that. The right arrow is 1Ah
  // in CP437, a control code in a text, so 8Dh gives 0 and ends up as its trigraph.
  if (ch < 0x80 || ch == 0x81 || !base::UnicodeToCp437(kUpper[ch - 0x80].Unicode, out) || out < 0x80) return 0;
  return out;
}

// -1 for anything but a decimal digit, so that callers can test with >= 0.
int Digit(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

// The code a sequence at text[i] (a backslash) names, and its length; 0
// when none begins there.
size_t ReadSequence(std::string_view text, size_t i, uint8_t& ch) {
  // The last of the three digits must lie inside the text, hence i + 3. The decimal form is tried
  // first, and no trigraph has a digit after its backslash, so the two cannot be confused.
  if (i + 3 < text.size() && Digit(text[i + 1]) >= 0 && Digit(text[i + 2]) >= 0 && Digit(text[i + 3]) >= 0) {
    int v = Digit(text[i + 1]) * 100 + Digit(text[i + 2]) * 10 + Digit(text[i + 3]);
    // "\171" gives 100 + 70 + 1 = 171 (ABh). "\300" does not fit a byte, matches no trigraph below
    // either, and so is no sequence.
    if (v <= 255) {
      ch = static_cast<uint8_t>(v);
      return 4;
    }
  }
  // Near the end of the text substr returns fewer than three characters, which equal no trigraph.
  // The comparison minds case: "\GS" is 85h, "\Gs" is 98h.
  for (int k = 0; k < 128; ++k)
    if (const char* t = kUpper[k].Trigraph; t != nullptr && text.substr(i, 3) == t) {
      ch = static_cast<uint8_t>(0x80 + k);
      return 3;
    }
  // The length alone tells whether a sequence was found: "\000" is a valid one naming code 0. ch
  // is left untouched here.
  return 0;
}

}  // namespace

char32_t CalculatorToUnicode(uint8_t ch) { return ch < 0x80 ? ch : kUpper[ch - 0x80].Unicode; }

// nullptr does not mean that the code prints as it stands: control codes and most of A0h to FFh
// have none either.
const char* CalculatorTrigraph(uint8_t ch) { return ch < 0x80 ? nullptr : kUpper[ch - 0x80].Trigraph; }

void AppendCalculatorCp437(std::string& cp437, uint8_t ch) {
  // 7Fh is left out with the control codes, and goes down to the decimal form as "\127".
  if (ch >= 0x20 && ch < 0x7F) {
    cp437.push_back(static_cast<char>(ch));
  } else if (uint8_t b = Cp437Of(ch); b != 0) {
    // The CP437 character comes before the trigraph: 171 has both and is written as the single
    // byte AEh, not as "\<<".
    cp437.push_back(static_cast<char>(b));
  } else if (const char* t = CalculatorTrigraph(ch)) {
    cp437 += t;
  } else {
    // Three digits even for small codes, since ReadSequence accepts no fewer: 10 becomes "\010",
    // 192 becomes "\192". The closing 0 ends the string for the append below.
    const char digits[5] = {'\\', static_cast<char>('0' + ch / 100), static_cast<char>('0' + ch / 10 % 10),
                            static_cast<char>('0' + ch % 10), 0};
    cp437 += digits;
  }
}

std::string CalculatorToCp437(std::string_view text) {
  std::string out;
  // Only a first estimate: one code can grow to four bytes.
  out.reserve(text.size());
  for (char c : text) {
    // char may be signed. Without the cast a code from 80h up could be negative and pass for
    // ASCII.
    auto ch = static_cast<uint8_t>(c);
    // Control codes must not reach AppendCalculatorCp437, which would turn a line feed into the
    // four characters "\010".
    if (ch < 0x80)
      out += c;
    else
      AppendCalculatorCp437(out, ch);
  }
  return out;
}

std::string Cp437ToCalculator(std::string_view text) {
  // The calculator code of each CP437 byte from 80h, made once from the
  // same table.
  static const auto kFromCp437 = [] {
    std::array<uint8_t, 128> t{};
    // An int, because a uint8_t would wrap to 0 before reaching 100h and the loop would not end.
    // Entries left at 0 mark CP437 bytes with no calculator code. Cp437Of(85h) is E4h, so entry
    // 64h becomes 85h.
    for (int ch = 0x80; ch < 0x100; ++ch)
      if (uint8_t b = Cp437Of(static_cast<uint8_t>(ch)); b != 0) t[b - 0x80] = static_cast<uint8_t>(ch);
    return t;
  }();
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto ch = static_cast<uint8_t>(text[i]);
    uint8_t named = 0;
    // A backslash that begins no sequence gives n = 0 and is copied by the next branch as ordinary
    // ASCII.
    if (size_t n = ch == '\\' ? ReadSequence(text, i, named) : 0; n != 0) {
      out += static_cast<char>(named);
      // The loop's own ++i steps over the last character. For "\->A" n is 3, i goes from 0 to 2,
      // then to 3, the A.
      i += n - 1;
    } else if (ch < 0x80) {
      out += static_cast<char>(ch);
    } else {
      // '?' keeps one byte for one byte, so the rest of the text is not shifted.
      out += static_cast<char>(kFromCp437[ch - 0x80] != 0 ? kFromCp437[ch - 0x80] : '?');
    }
  }
  return out;
}

std::string CalculatorChars(const Nibbles& n, uint64_t at, uint64_t count, size_t limit) {
  std::string s;
  // The limit is tested before each character and never splits a sequence, so the result can pass
  // it by up to three bytes: with limit 10 and 9 bytes so far, "\192" still goes in whole and
  // makes 13. A limit of 0 gives an empty string.
  for (uint64_t i = 0; i < count && s.size() < limit; ++i)
    AppendCalculatorCp437(s, static_cast<uint8_t>(n.Field(at + 2 * i, 2)));
  return s;
}

}  // namespace hp48
