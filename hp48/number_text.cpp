/*
 * Turns the nibbles of reals and binary integers into text. Read unpacks a real of either width
 * into a Decimal, and Text writes that Decimal either as the calculator's display does or in the
 * plain form for a spreadsheet. The two forms differ just in the leading zero and the point before
 * an exponent.
 */
#include "hp48/number_text.h"

namespace hp48 {
namespace {

// A BCD field read as the decimal number it writes; a nibble above 9 is
// taken at its value, as the calculator's arithmetic would.
int64_t Bcd(const Nibbles& n, uint64_t at, int digits) {
  int64_t v = 0;
  for (int i = digits - 1; i >= 0; --i) v = v * 10 + n.At(at + i);
  return v;
}

Decimal Read(const Nibbles& n, uint64_t at, int exponentDigits, int width) {
  Decimal d;
  d.Width = static_cast<uint8_t>(width);
  int64_t e = Bcd(n, at, exponentDigits);
  // The upper half of the range stands for negative exponents: with 3 digits 499 stays 499, 500 is
  // -500 and 997 is -3.
  int64_t modulus = exponentDigits == 3 ? 1000 : 100000;
  d.Exponent = static_cast<int32_t>(e >= modulus / 2 ? e - modulus : e);
  // The mantissa is stored least significant first, so it is turned round here.
  for (int i = 0; i < width; ++i) d.Digits[i] = n.At(at + exponentDigits + width - 1 - i);
  d.Negative = n.At(at + exponentDigits + width) != 0;
  return d;
}

char Digit(uint8_t v) { return static_cast<char>(v < 10 ? '0' + v : 'A' + v - 10); }

// Significant digits: at least one, trailing zeros dropped; 0 for zero.
int Significant(const Decimal& d) {
  int sig = d.Width;
  while (sig > 0 && d.Digits[sig - 1] == 0) --sig;
  return sig;
}

std::string Text(const Decimal& d, bool plain) {
  const int sig = Significant(d);
  // Returned before the sign is looked at: a zero with its sign nibble set is still "0".
  if (sig == 0) return "0";
  std::string s = d.Negative ? "-" : "";
  const int e = d.Exponent;
  const int width = d.Width;
  if (e >= 0 && e < width) {
    // Places past the last significant digit are filled: digits 12 with exponent 3 give "1200".
    for (int i = 0; i <= e; ++i) s.push_back(i < sig ? Digit(d.Digits[i]) : '0');
    if (sig > e + 1) {
      s.push_back('.');
      for (int i = e + 1; i < sig; ++i) s.push_back(Digit(d.Digits[i]));
    }
    return s;
  }
  // Zeros after the point count against the width: 15 at exponent -11 takes 10 + 2 = 12 places and
  // fits, 123 takes 13 and becomes "1.23E-11".
  if (e < 0 && -e - 1 + sig <= width) {
    s += plain ? "0." : ".";
    s.append(static_cast<size_t>(-e - 1), '0');
    for (int i = 0; i < sig; ++i) s.push_back(Digit(d.Digits[i]));
    return s;
  }
  s.push_back(Digit(d.Digits[0]));
  if (!plain || sig > 1) s.push_back('.');
  for (int i = 1; i < sig; ++i) s.push_back(Digit(d.Digits[i]));
  return s + "E" + std::to_string(e);
}

}  // namespace

Decimal ReadReal(const Nibbles& n, uint64_t at) { return Read(n, at, 3, 12); }
Decimal ReadLongReal(const Nibbles& n, uint64_t at) { return Read(n, at, 5, 15); }

std::string StandardText(const Decimal& d) { return Text(d, false); }
std::string PlainText(const Decimal& d) { return Text(d, true); }

std::string ComplexText(const Decimal& re, const Decimal& im) {
  return "(" + StandardText(re) + "," + StandardText(im) + ")";
}

std::string BinaryIntegerText(const Nibbles& n, uint64_t at, uint64_t digits) {
  uint64_t v = 0;
  // From the highest nibble kept down to the lowest; those above the 16th are dropped, and no
  // digits give "# 0d".
  for (uint64_t i = digits < 16 ? digits : 16; i > 0; --i) v = v << 4 | n.At(at + i - 1);
  return "# " + std::to_string(v) + "d";
}

}  // namespace hp48
