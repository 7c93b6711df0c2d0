// The calculator's character set against code page 437 and Unicode.
//
// Codes 20h-7Eh are ASCII, A0h-FFh ISO 8859-1; 80h-9Fh are the
// calculator's own symbols (angle, integral, arrows, Greek letters...).
// Where the calculator writes a character in a text transfer as a
// backslash sequence it has a trigraph ("\<<" for 171, "\->" for 141);
// other characters without a CP437 form are written "\nnn" (decimal), as
// the calculator does.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "hp48/nibbles.h"

namespace hp48 {

// The Unicode character of a calculator code; control codes (below 20h
// and 7Fh) are themselves.
char32_t CalculatorToUnicode(uint8_t ch);

// The calculator's backslash sequence of a code ("\<<"), or nullptr when
// it has none of its own (it is then written "\nnn").
const char* CalculatorTrigraph(uint8_t ch);

// One calculator code appended as CP437: its character where CP437 has it
// as a printable one, else its trigraph or "\nnn".
void AppendCalculatorCp437(std::string& cp437, uint8_t ch);

// count characters of an object from nibble at (two nibbles each, the
// caller has checked they are there) as CP437, cut once the text has
// reached limit bytes.
std::string CalculatorChars(const Nibbles& n, uint64_t at, uint64_t count, size_t limit = static_cast<size_t>(-1));
// Calculator text for the screen: ASCII and control codes (line ends) as
// they are, every code from 80h up as AppendCalculatorCp437 writes it.
std::string CalculatorToCp437(std::string_view text);
// Text typed on the PC (CP437) for the calculator: the characters both
// sets have become the calculator's, a trigraph or "\nnn" the code it
// names; a CP437 character the calculator lacks becomes '?'. A backslash
// that begins no sequence stays a backslash.
std::string Cp437ToCalculator(std::string_view text);

}  // namespace hp48
