// Block checks of XMODEM/YMODEM packets: CRC-16/XMODEM (polynomial 1021h,
// initial value 0, no reflection, no final XOR) through a table, and the
// 8-bit arithmetic checksum.
#pragma once
#include <cstddef>
#include <cstdint>

extern uint16_t CrcTable[256];

// Fills CrcTable; calling it again rebuilds the same table.
void InitCrcTable();
// One byte of the bitwise CRC, as the table is built from.
uint16_t CrcTableEntry(uint8_t value, uint16_t polynomial, uint16_t crc);
// The running CRC after one more data byte (CrcTable must be filled).
uint16_t CrcUpdate(uint16_t crc, uint8_t value);

uint16_t CrcOf(const uint8_t* data, size_t count);
uint8_t ChecksumOf(const uint8_t* data, size_t count);
