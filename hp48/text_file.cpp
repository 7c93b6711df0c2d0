#include "hp48/text_file.h"

#include <cstring>
#include <vector>

#include "base/cp437.h"
#include "hp48/charset.h"
#include "hp48/crc.h"

namespace hp48 {
namespace {

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The modes of the header line: T(t), A(a), F(f), in any order, up to the
// first ";" or the end of the line.
size_t ReadHeader(const uint8_t* data, size_t size, ObjectReport& r) {
  size_t i = 4;
  for (; i < size && data[i] != ';' && data[i] != '\n'; ++i) {
    if (i + 3 < size && data[i + 1] == '(' && data[i + 3] == ')') {
      char value = static_cast<char>(data[i + 2]);
      if (data[i] == 'T') r.Translate = value;
      if (data[i] == 'A') r.Angle = value;
      if (data[i] == 'F') r.Fraction = value;
    }
  }
  return i < size ? i + 1 : i;
}

// A ->ASC string: one quoted run of hex digits (line breaks allowed), the
// object's nibbles in memory order, then its 4-digit checksum, least
// significant digit first. Anything else in the text makes it plain source.
bool ReadAscDigits(const uint8_t* data, size_t size, size_t i, std::vector<uint8_t>& nibbles) {
  while (i < size && IsSpace(data[i])) ++i;
  if (i >= size || data[i] != '"') return false;
  for (++i; i < size && data[i] != '"'; ++i) {
    if (IsSpace(data[i])) continue;
    int v = HexValue(data[i]);
    if (v < 0) return false;
    nibbles.push_back(static_cast<uint8_t>(v));
  }
  if (i >= size) return false;
  for (++i; i < size; ++i)
    if (!IsSpace(data[i])) return false;
  return nibbles.size() >= 5 + 4;
}

}  // namespace

void AppendCalculatorChar(std::string& utf8, uint8_t ch) {
  char32_t cp = CalculatorToUnicode(ch);
  if (ch < 0x20 || ch == 0x7F) cp = U'?';
  base::AppendUtf8(utf8, cp);
}

void ExamineText(const uint8_t* data, size_t size, ObjectReport& r) {
  r.Kind = FileKind::Text;
  size_t body = ReadHeader(data, size, r);
  std::vector<uint8_t> digits;
  if (!ReadAscDigits(data, size, body, digits)) return;
  r.HasAsc = true;
  size_t objectNibbles = digits.size() - 4;
  r.AscStoredCrc = static_cast<uint16_t>(digits[objectNibbles] | digits[objectNibbles + 1] << 4 |
                                         digits[objectNibbles + 2] << 8 | digits[objectNibbles + 3] << 12);
  std::vector<uint8_t> packed((objectNibbles + 1) / 2 + 8, 0);
  for (size_t k = 0; k < objectNibbles; ++k) packed[k / 2] |= static_cast<uint8_t>(digits[k] << ((k & 1) * 4));
  Nibbles n{packed.data(), objectNibbles};
  // Places in an ->ASC string are given as nibbles of the decoded object.
  ExamineObject(n, 0, r);
  if (r.Fault != Damage::None) return;
  if (r.Sized && r.Nibbles != objectNibbles) {
    r.Fault = r.Nibbles < objectNibbles ? Damage::TrailingBytes : Damage::CutShort;
    r.FaultOffset = r.Nibbles / 2;
    r.FaultCount = (objectNibbles - r.Nibbles) / 2;
    return;
  }
  if (r.Sized && r.Crc != r.AscStoredCrc) r.Fault = Damage::AscChecksum;
}

}  // namespace hp48
