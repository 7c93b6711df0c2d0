// The calculator's CRC-16: per nibble n, crc = (crc >> 4) ^ (((crc ^ n) & 0xF) * 0x1081).
// The two nibbles of a byte, low first, make the reflected CCITT step of
// that byte, so whole bytes go 16-byte blocks at a time: folded by
// carry-less multiplies where the processor has them (x86-64 PCLMULQDQ),
// else, and for short runs, through sliced tables.
#pragma once
#include <cstddef>
#include <cstdint>

#include "hp48/nibbles.h"

namespace hp48 {

// The CRC of nibbles [from, from + count) of n, continuing crc.
uint16_t CrcRange(const Nibbles& n, uint64_t from, uint64_t count, uint16_t crc = 0);

// Two CRCs continued over the same nibbles, read once (a library's BYTES
// checksum and its own stored check cover the same body).
void CrcRangeTwice(const Nibbles& n, uint64_t from, uint64_t count, uint16_t& a, uint16_t& b);

}  // namespace hp48
