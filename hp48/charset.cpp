#include "hp48/charset.h"

#include "base/cp437.h"

namespace hp48 {
namespace {

// 80h to 9Fh: the symbol and its translation sequence.
struct Symbol {
  char32_t Unicode;
  const char* Trigraph;
};
constexpr Symbol kSymbols[32] = {
    {U'∠', "\\<)"}, {U'x', "\\x-"}, {U'∇', "\\.V"}, {U'√', "\\v/"}, {U'∫', "\\.S"}, {U'Σ', "\\GS"}, {U'▶', "\\|>"},
    {U'π', "\\pi"}, {U'∂', "\\.d"}, {U'≤', "\\<="}, {U'≥', "\\>="}, {U'≠', "\\=/"}, {U'α', "\\Ga"}, {U'→', "\\->"},
    {U'←', "\\<-"}, {U'↓', "\\|v"}, {U'↑', "\\|^"}, {U'γ', "\\Gg"}, {U'δ', "\\Gd"}, {U'ε', "\\Ge"}, {U'η', "\\Gn"},
    {U'θ', "\\Gh"}, {U'λ', "\\Gl"}, {U'ρ', "\\Gr"}, {U'σ', "\\Gs"}, {U'τ', "\\Gt"}, {U'ω', "\\Gw"}, {U'Δ', "\\GD"},
    {U'Π', "\\PI"}, {U'Ω', "\\GW"}, {U'■', "\\[]"}, {U'∞', "\\oo"},
};

}  // namespace

char32_t CalculatorToUnicode(uint8_t ch) { return ch >= 0x80 && ch < 0xA0 ? kSymbols[ch - 0x80].Unicode : ch; }

const char* CalculatorTrigraph(uint8_t ch) {
  if (ch >= 0x80 && ch < 0xA0) return kSymbols[ch - 0x80].Trigraph;
  switch (ch) {
    case 0xAB: return "\\<<";
    case 0xBB: return "\\>>";
    case 0xB0: return "\\^o";
    case 0xB5: return "\\Gm";
    case 0xD7: return "\\.x";
    case 0xD8: return "\\O/";
    case 0xDF: return "\\Gb";
    case 0xF7: return "\\:-";
    default: return nullptr;
  }
}

void AppendCalculatorCp437(std::string& cp437, uint8_t ch) {
  if (ch >= 0x20 && ch < 0x7F) {
    cp437.push_back(static_cast<char>(ch));
    return;
  }
  uint8_t b = 0;
  // CP437's bytes below 20h draw symbols on screen but are control codes in a file.
  if (ch >= 0x80 && base::UnicodeToCp437(CalculatorToUnicode(ch), b) && b >= 0x80) {
    cp437.push_back(static_cast<char>(b));
    return;
  }
  if (const char* t = CalculatorTrigraph(ch)) {
    cp437 += t;
    return;
  }
  char digits[5] = {'\\', static_cast<char>('0' + ch / 100), static_cast<char>('0' + ch / 10 % 10),
                    static_cast<char>('0' + ch % 10), 0};
  cp437 += digits;
}

std::string CalculatorChars(const Nibbles& n, uint64_t at, uint64_t count, size_t limit) {
  std::string s;
  for (uint64_t i = 0; i < count && s.size() < limit; ++i)
    AppendCalculatorCp437(s, static_cast<uint8_t>(n.Field(at + 2 * i, 2)));
  return s;
}

}  // namespace hp48
