// ASCII transfer files and ->ASC strings; the calculator's character set.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "hp48/nibbles.h"
#include "hp48/object.h"

namespace hp48 {

// A "%%HP:" file: its header's modes and, when its text is one ->ASC
// string, the object that string encodes.
void ExamineText(const uint8_t* data, size_t size, ObjectReport& r);

// The walk, size and checksum of the object at nibble 0 of n; base is
// the file offset of nibble 0, for the places the report names.
void ExamineObject(const Nibbles& n, size_t base, ObjectReport& r);

// One character of the calculator's set (ISO 8859-1 above 9Fh, its own
// symbols from 80h to 9Fh) appended as UTF-8.
void AppendCalculatorChar(std::string& utf8, uint8_t ch);

}  // namespace hp48
