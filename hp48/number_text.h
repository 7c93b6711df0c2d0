// Numbers as the calculator's standard display (STD) writes them.
//
// A real is 16 nibbles after its prolog: a 3-digit exponent (BCD, 500 and
// above for negative exponents, as 1000 - e), 12 mantissa digits, a sign
// nibble (9 for negative), least significant first. A long real has a
// 5-digit exponent and 15 digits. STD shows every significant digit and no
// trailing zero: positionally when the digits fit in the mantissa's width
// ("123456789012", ".000000000015"), otherwise with an exponent ("1.E12",
// "1.23E-11"); below 1 without a leading zero (".5").
#pragma once
#include <cstdint>
#include <string>

#include "hp48/nibbles.h"

namespace hp48 {

struct Decimal {
  bool Negative = false;
  int32_t Exponent = 0;
  uint8_t Digits[15] = {};  // the mantissa, most significant first
  uint8_t Width = 12;       // its digits: 12, or 15 for a long real
};

// The body of a real (16 nibbles) or a long real (21) at nibble at; the
// caller has checked that the nibbles are there.
Decimal ReadReal(const Nibbles& n, uint64_t at);
Decimal ReadLongReal(const Nibbles& n, uint64_t at);

std::string StandardText(const Decimal& d);
// A complex number: "(1,2.5)".
std::string ComplexText(const Decimal& re, const Decimal& im);
// The same number for a spreadsheet: a leading zero, no point before the
// exponent ("0.5", "1E12").
std::string PlainText(const Decimal& d);

// A binary integer of digits nibbles at nibble at, as the calculator shows it in
// decimal mode with its 64-bit word: "# 255d".
std::string BinaryIntegerText(const Nibbles& n, uint64_t at, uint64_t digits);

}  // namespace hp48
