#include "transfer/xmodem/crc.h"

uint16_t CrcTable[256];

uint16_t CrcTableEntry(uint8_t value, uint16_t polynomial, uint16_t crc) {
  auto a = static_cast<uint16_t>(value << 8);
  for (int bit = 0; bit < 8; ++bit) {
    if ((a ^ crc) & 0x8000)
      crc = static_cast<uint16_t>((crc << 1) ^ polynomial);
    else
      crc = static_cast<uint16_t>(crc << 1);
    a = static_cast<uint16_t>(a << 1);
  }
  return crc;
}

namespace {

// Slices of the table for eight bytes at a time: Slice[k][v] is the CRC of
// byte v followed by k bytes 0, so that the bytes of a group are looked up
// independently instead of one after the other. Slice[0] is CrcTable.
uint16_t Slice[8][256];

void BuildSlices() {
  for (int v = 0; v < 256; ++v) Slice[0][v] = CrcTable[v];
  for (int k = 1; k < 8; ++k)
    for (int v = 0; v < 256; ++v) {
      uint16_t prev = Slice[k - 1][v];
      Slice[k][v] = static_cast<uint16_t>(static_cast<uint16_t>(prev << 8) ^ CrcTable[prev >> 8]);
    }
}

}  // namespace

void InitCrcTable() {
  for (int i = 0; i < 256; ++i) CrcTable[i] = CrcTableEntry(static_cast<uint8_t>(i), 0x1021, 0);
  BuildSlices();
}

uint16_t CrcUpdate(uint16_t crc, uint8_t value) {
  return static_cast<uint16_t>(CrcTable[(crc >> 8) ^ value] ^ static_cast<uint16_t>(crc << 8));
}

uint16_t CrcOf(const uint8_t* data, size_t count) {
  // The same CRC as CrcUpdate byte after byte. A packet's check lies between
  // its arrival and its ACK, so eight bytes go at a time; the running CRC
  // only changes the first two of them.
  uint16_t crc = 0;
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const uint8_t* b = data + i;
    crc = static_cast<uint16_t>(Slice[7][b[0] ^ (crc >> 8)] ^ Slice[6][b[1] ^ (crc & 0xFF)] ^ Slice[5][b[2]] ^
                                Slice[4][b[3]] ^ Slice[3][b[4]] ^ Slice[2][b[5]] ^ Slice[1][b[6]] ^ Slice[0][b[7]]);
  }
  for (; i < count; ++i) crc = CrcUpdate(crc, data[i]);
  return crc;
}

uint8_t ChecksumOf(const uint8_t* data, size_t count) {
  uint8_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + data[i]);
  return sum;
}
