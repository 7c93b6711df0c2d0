// Host names are UTF-8 and DOS names CP437, through the program's one code
// page table. Only printable characters matter here: names refuse control
// characters, which become "_".
#include "dos/internal.h"
#include "base/cp437.h"

namespace dos::detail {

bool Utf8ToCp437(std::string_view utf8, std::string& out) {
  out.clear();
  bool whole = true;
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    size_t len = base::DecodeUtf8(utf8, i, cp);
    uint8_t ch = 0;
    // The screen glyphs of the control range (☺, ♥ ...) stand for control
    // bytes in CP437: not name characters either.
    if (len == 0 || !base::UnicodeToCp437(cp, ch) || ch < 0x20 || ch == 0x7F) {
      out += '_';
      whole = false;
      i += len == 0 ? 1 : len;
      continue;
    }
    i += len;
    out += static_cast<char>(ch);
  }
  return whole;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    auto b = static_cast<uint8_t>(c);
    base::AppendUtf8(out, b < 0x80 ? char32_t{b} : base::Cp437ToUnicode(b));
  }
  return out;
}

uint8_t Upper(uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<uint8_t>(ch - 'a' + 'A');
  switch (ch) {
    case 0x81: return 0x9A;  // ü Ü
    case 0x82: return 0x90;  // é É
    case 0x84: return 0x8E;  // ä Ä
    case 0x86: return 0x8F;  // å Å
    case 0x87: return 0x80;  // ç Ç
    case 0x91: return 0x92;  // æ Æ
    case 0x94: return 0x99;  // ö Ö
    case 0xA4: return 0xA5;  // ñ Ñ
    default: return ch;
  }
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(Upper(static_cast<uint8_t>(c)));
  return out;
}

}  // namespace dos::detail
