#include "transfer/xmodem/crc.h"

namespace {

// Slices of the table for eight bytes at a time: kSlice[k][v] is the CRC of
// byte v followed by k bytes 0, so that the bytes of a group are looked up
// independently instead of one after the other. kSlice[0] is kCrcTable.
using Slices = std::array<std::array<uint16_t, 256>, 8>;
constexpr Slices kSlice = [] {
  Slices s{};
  s[0] = kCrcTable;
  for (size_t k = 1; k < 8; ++k)
    for (size_t v = 0; v < 256; ++v) {
      uint16_t prev = s[k - 1][v];
      s[k][v] = static_cast<uint16_t>(static_cast<uint16_t>(prev << 8) ^ kCrcTable[prev >> 8]);
    }
  return s;
}();

}  // namespace

uint16_t CrcOf(const uint8_t* data, size_t count) {
  // The same CRC as CrcUpdate byte after byte. A packet's check lies between
  // its arrival and its ACK, so eight bytes go at a time; the running CRC
  // only changes the first two of them.
  uint16_t crc = 0;
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const uint8_t* b = data + i;
    crc =
        static_cast<uint16_t>(kSlice[7][b[0] ^ (crc >> 8)] ^ kSlice[6][b[1] ^ (crc & 0xFF)] ^ kSlice[5][b[2]] ^
                              kSlice[4][b[3]] ^ kSlice[3][b[4]] ^ kSlice[2][b[5]] ^ kSlice[1][b[6]] ^ kSlice[0][b[7]]);
  }
  for (; i < count; ++i) crc = CrcUpdate(crc, data[i]);
  return crc;
}

uint8_t ChecksumOf(const uint8_t* data, size_t count) {
  uint8_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + data[i]);
  return sum;
}
