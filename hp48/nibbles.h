// The object's nibbles as the calculator holds them: nibble 2i is the low
// half of byte i, nibble 2i + 1 its high half; numbers are stored least
// significant nibble first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace hp48 {

struct Nibbles {
  const uint8_t* Bytes = nullptr;
  uint64_t Count = 0;  // nibbles available

  uint8_t At(uint64_t i) const { return (Bytes[i >> 1] >> ((i & 1) * 4)) & 0x0F; }

  // k (at most 7) nibbles from i, least significant first; the caller has
  // checked that i + k <= Count.
  uint32_t Field(uint64_t i, int k) const {
    uint64_t first = i >> 1;
    uint64_t last = (i + k - 1) >> 1;
    uint32_t word = 0;
    if (last - first < 4 && first + 4 <= (Count + 1) / 2) {
      std::memcpy(&word, Bytes + first, 4);  // little-endian hosts
    } else {
      for (uint64_t b = first; b <= last; ++b) word |= static_cast<uint32_t>(Bytes[b]) << (8 * (b - first));
    }
    word >>= (i & 1) * 4;
    return word & ((1u << (4 * k)) - 1);
  }
};

}  // namespace hp48
