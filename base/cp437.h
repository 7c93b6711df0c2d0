// Code page 437: the character set of every text inside the program.
// Source literals are UTF-8 and go through Cp() once; the screen and the
// keyboard convert at the terminal's edge.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// The Unicode code point drawn for a CP437 byte (screen glyphs for 00h-1Fh and 7Fh).
char32_t Cp437ToUnicode(uint8_t ch);

// The CP437 byte for a code point; false when CP437 has no such character.
// Code points below 80h are themselves.
bool UnicodeToCp437(char32_t cp, uint8_t& out);

// UTF-8 text to CP437 bytes; characters CP437 lacks are dropped.
std::string Cp(std::string_view utf8);

// CP437 bytes to UTF-8, with the screen glyphs for control bytes when glyphs is true
// (a byte 0 is a blank then), else control bytes pass through unchanged.
std::string ToUtf8(std::string_view cp437, bool glyphs = true);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t cp);

// Decodes the UTF-8 character at text[i]: its length, or 0 when the bytes
// there are not well-formed UTF-8 (overlong forms and surrogates included).
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& cp);

}  // namespace base
