// Block checks of XMODEM/YMODEM packets: CRC-16/XMODEM (polynomial 1021h,
// initial value 0, no reflection, no final XOR) through a table built at
// compile time, and the 8-bit arithmetic checksum.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// One byte of the bitwise CRC, as the table is built from.
constexpr uint16_t CrcTableEntry(uint8_t value, uint16_t polynomial, uint16_t crc) {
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

constexpr std::array<uint16_t, 256> kCrcTable = [] {
  std::array<uint16_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = CrcTableEntry(static_cast<uint8_t>(i), 0x1021, 0);
  return t;
}();

// The running CRC after one more data byte.
constexpr uint16_t CrcUpdate(uint16_t crc, uint8_t value) {
  return static_cast<uint16_t>(kCrcTable[(crc >> 8) ^ value] ^ static_cast<uint16_t>(crc << 8));
}

uint16_t CrcOf(const uint8_t* data, size_t count);
uint8_t ChecksumOf(const uint8_t* data, size_t count);
