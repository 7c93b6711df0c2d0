#include "hp48/crc.h"

#include <array>
#include <cstring>

#include "hp48/object.h"

namespace hp48 {
namespace {

uint16_t NibbleStep(uint16_t crc, uint8_t nibble) {
  return static_cast<uint16_t>((crc >> 4) ^ (((crc ^ nibble) & 0x0F) * 0x1081));
}

// Slice k: the CRC change of a byte followed by k zero bytes.
using Tables = std::array<std::array<uint16_t, 256>, 8>;

Tables MakeTables() {
  Tables t{};
  for (int v = 0; v < 256; ++v) {
    uint16_t c = NibbleStep(NibbleStep(0, v & 0x0F), static_cast<uint8_t>(v >> 4));
    t[0][v] = c;
  }
  for (int k = 1; k < 8; ++k)
    for (int v = 0; v < 256; ++v) t[k][v] = static_cast<uint16_t>((t[k - 1][v] >> 8) ^ t[0][t[k - 1][v] & 0xFF]);
  return t;
}

const Tables& T() {
  static const Tables tables = MakeTables();
  return tables;
}

uint16_t ByteStep(uint16_t crc, uint8_t byte) { return static_cast<uint16_t>((crc >> 8) ^ T()[0][(crc ^ byte) & 0xFF]); }

uint16_t EightBytes(uint16_t crc, uint64_t w) {
  const Tables& t = T();
  w ^= crc;
  return static_cast<uint16_t>(t[7][w & 0xFF] ^ t[6][(w >> 8) & 0xFF] ^ t[5][(w >> 16) & 0xFF] ^
                               t[4][(w >> 24) & 0xFF] ^ t[3][(w >> 32) & 0xFF] ^ t[2][(w >> 40) & 0xFF] ^
                               t[1][(w >> 48) & 0xFF] ^ t[0][w >> 56]);
}

// Runs f over the range: a leading odd nibble, whole bytes (eight at a
// time where it can), a last even nibble.
template <typename Nib, typename Byte, typename Word>
void Walk(const Nibbles& n, uint64_t from, uint64_t count, Nib nib, Byte byte, Word word) {
  uint64_t i = from, end = from + count;
  if (i < end && (i & 1)) nib(n.At(i++));
  const uint8_t* p = n.Bytes + (i >> 1);
  uint64_t bytes = (end - i) >> 1;
  i += 2 * bytes;
  for (; bytes >= 8; bytes -= 8, p += 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    word(w);
  }
  for (; bytes > 0; --bytes) byte(*p++);
  if (i < end) nib(n.At(i));
}

}  // namespace

uint16_t CrcRange(const Nibbles& n, uint64_t from, uint64_t count, uint16_t crc) {
  Walk(
      n, from, count, [&](uint8_t v) { crc = NibbleStep(crc, v); }, [&](uint8_t b) { crc = ByteStep(crc, b); },
      [&](uint64_t w) { crc = EightBytes(crc, w); });
  return crc;
}

void CrcRangeTwice(const Nibbles& n, uint64_t from, uint64_t count, uint16_t& a, uint16_t& b) {
  Walk(
      n, from, count,
      [&](uint8_t v) {
        a = NibbleStep(a, v);
        b = NibbleStep(b, v);
      },
      [&](uint8_t x) {
        a = ByteStep(a, x);
        b = ByteStep(b, x);
      },
      [&](uint64_t w) {
        a = EightBytes(a, w);
        b = EightBytes(b, w);
      });
}

uint16_t CrcOfNibbles(const uint8_t* nibbles, size_t count, uint16_t crc) {
  for (size_t i = 0; i < count; ++i) crc = NibbleStep(crc, nibbles[i] & 0x0F);
  return crc;
}

}  // namespace hp48
