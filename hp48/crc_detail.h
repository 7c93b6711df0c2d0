// The ways whole bytes go through the calculator's CRC, exposed so that
// each can be checked on its own (the running program picks one per call).
#pragma once
#include <cstdint>

namespace hp48::detail {

// Sixteen bytes at a time through sliced tables: any processor, and every
// run too short for folding to pay.
uint16_t CrcBytesByTable(uint16_t crc, const uint8_t* p, uint64_t bytes);

// Whether this processor has the carry-less multiply the folding needs:
// PCLMULQDQ, and for the wide folding VPCLMULQDQ with AVX2 as well.
bool FoldingAvailable();
bool WideFoldingAvailable();

// 16-byte blocks folded by carry-less multiplies, the last partial block
// through the tables; the wide folding takes two blocks per multiply. Call
// each only where it is available; on other processors than x86-64 both
// are the table path.
uint16_t CrcBytesByFolding(uint16_t crc, const uint8_t* p, uint64_t bytes);
uint16_t CrcBytesByWideFolding(uint16_t crc, const uint8_t* p, uint64_t bytes);

}  // namespace hp48::detail
