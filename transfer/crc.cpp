/*
 * Computes a 16-bit CRC, high bit first from a start of 0, through a 256-entry table, and a byte
 * sum that wraps at 256. InitCrcTable has to run before CrcUpdate or CrcOf, which would otherwise
 * read zero entries.
 */
#include "transfer/crc.h"

uint16_t CrcTable[256];

uint16_t CrcTableEntry(uint8_t value, uint16_t polynomial, uint16_t crc) {
  auto a = static_cast<uint16_t>(value << 8);
  for (int bit = 0; bit < 8; ++bit) {
    // For value 1 and crc 0 the bit reaches 0x8000 on the eighth pass, so entry 1 is 0x1021.
    if ((a ^ crc) & 0x8000)
      crc = static_cast<uint16_t>((crc << 1) ^ polynomial);
    else
      crc = static_cast<uint16_t>(crc << 1);
    a = static_cast<uint16_t>(a << 1);
  }
  return crc;
}

void InitCrcTable() {
  for (int i = 0; i < 256; ++i) CrcTable[i] = CrcTableEntry(static_cast<uint8_t>(i), 0x1021, 0);
}

uint16_t CrcUpdate(uint16_t crc, uint8_t value) {
  return static_cast<uint16_t>(CrcTable[(crc >> 8) ^ value] ^ static_cast<uint16_t>(crc << 8));
}

uint16_t CrcOf(const uint8_t* data, size_t count) {
  uint16_t crc = 0;
  for (size_t i = 0; i < count; ++i) crc = CrcUpdate(crc, data[i]);
  return crc;
}

uint8_t ChecksumOf(const uint8_t* data, size_t count) {
  uint8_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + data[i]);
  return sum;
}
