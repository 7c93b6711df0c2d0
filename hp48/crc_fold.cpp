// Whole bytes by carry-less multiply folding (x86-64 with PCLMULQDQ, and
// VPCLMULQDQ on 32-byte registers where the processor has it).
//
// The reflected CRC: byte 0, bit 0 first, is the highest power of x of the
// message polynomial M, and the register holds M * x^16 mod P, P = x^16 +
// x^12 + x^5 + 1, bit k of it the coefficient of x^(15-k). A 16-byte block
// read little-endian is likewise a polynomial of degree below 128, bit t
// the coefficient of x^(127-t), so its first 8 bytes are the high half H
// and its last 8 the low half L: A = H * x^64 + L.
//
// Moving A on by D bytes (the bytes between are added separately) makes it
// A * x^(8D) = H * x^(64+8D) + L * x^(8D), and only the remainders mod P
// of those powers matter: each half times a 16-bit constant, carry-less,
// gives a product of under 128 bits congruent to the half's share, so a
// block is folded into the next with two multiplies and no reduction. At
// the end the last accumulator is a 16-byte message of its own whose CRC
// from 0 is the CRC of everything folded into it: one table pass.
#include "hp48/crc_detail.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace hp48::detail {
namespace {

// x^n mod P in the register's order: what n zero bits do to a register
// holding 1 (x^0, bit 15).
constexpr uint64_t PowerOfX(int n) {
  uint32_t r = 0x8000;
  for (int i = 0; i < n; ++i) r = (r >> 1) ^ ((r & 1) ? 0x8408u : 0u);
  return r;
}

// A 64-bit half (bit j the coefficient of x^(63-j)) times a constant in the
// register's order (bit k: x^(15-k)) puts the coefficient of x^(78-t) at
// bit t; read as a block (bit t: x^(127-t)) that is the product times x^49.
// So the factors for D bytes are x^(64+8D-49) for the high half and
// x^(8D-49) for the low half.
constexpr uint64_t kHighFactorOffset = 64 - 49;
constexpr uint64_t kLowFactorOffset = 49;

struct Factors {
  uint64_t High, Low;
};

constexpr Factors FactorsFor(int bytes) {
  return {PowerOfX(static_cast<int>(8 * bytes + kHighFactorOffset)),
          PowerOfX(static_cast<int>(8 * bytes - kLowFactorOffset))};
}
constexpr Factors kBy16 = FactorsFor(16);
constexpr Factors kBy32 = FactorsFor(32);
constexpr Factors kBy64 = FactorsFor(64);
constexpr Factors kBy128 = FactorsFor(128);

// The high half is the block's first 8 bytes (the register's low quadword):
// imm 0x00 multiplies the low quadwords, 0x11 the high ones.
__attribute__((target("pclmul"))) inline __m128i Pack(Factors f) {
  return _mm_set_epi64x(static_cast<long long>(f.Low), static_cast<long long>(f.High));
}

__attribute__((target("pclmul"))) inline __m128i Advance(__m128i a, __m128i factors) {
  return _mm_xor_si128(_mm_clmulepi64_si128(a, factors, 0x00), _mm_clmulepi64_si128(a, factors, 0x11));
}

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Four accumulators 16 bytes apart, each moved 64 bytes on per round, keep
// four chains of multiplies under way at once (one chain waits on each
// multiply); then they are joined, each folded into the next.
__attribute__((target("pclmul"))) __m128i FourLanes(__m128i first, const uint8_t*& p, uint64_t& bytes) {
  const __m128i by64 = Pack(kBy64), by16 = Pack(kBy16);
  __m128i a0 = first, a1 = Load(p), a2 = Load(p + 16), a3 = Load(p + 32);
  p += 48;
  bytes -= 48;
  for (; bytes >= 64; p += 64, bytes -= 64) {
    a0 = _mm_xor_si128(Advance(a0, by64), Load(p));
    a1 = _mm_xor_si128(Advance(a1, by64), Load(p + 16));
    a2 = _mm_xor_si128(Advance(a2, by64), Load(p + 32));
    a3 = _mm_xor_si128(Advance(a3, by64), Load(p + 48));
  }
  a1 = _mm_xor_si128(Advance(a0, by16), a1);
  a2 = _mm_xor_si128(Advance(a1, by16), a2);
  return _mm_xor_si128(Advance(a2, by16), a3);
}

// The whole blocks left folded into a, then a's own CRC from 0 by table
// (the CRC of all folded into it), then the last partial block.
__attribute__((target("pclmul"))) uint16_t Finish(__m128i a, const uint8_t* p, uint64_t bytes) {
  const __m128i by16 = Pack(kBy16);
  for (; bytes >= 16; p += 16, bytes -= 16) a = _mm_xor_si128(Advance(a, by16), Load(p));
  alignas(16) uint8_t block[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(block), a);
  return CrcBytesByTable(CrcBytesByTable(0, block, 16), p, bytes);
}

// The same on 32-byte registers, two blocks per multiply instruction (on
// processors that have it, about twice the blocks per cycle).
#define VORLANE_WIDE __attribute__((target("pclmul,avx2,vpclmulqdq")))

VORLANE_WIDE inline __m256i PackWide(Factors f) {
  const auto high = static_cast<long long>(f.High), low = static_cast<long long>(f.Low);
  return _mm256_set_epi64x(low, high, low, high);
}

VORLANE_WIDE inline __m256i AdvanceWide(__m256i a, __m256i factors) {
  return _mm256_xor_si256(_mm256_clmulepi64_epi128(a, factors, 0x00), _mm256_clmulepi64_epi128(a, factors, 0x11));
}

VORLANE_WIDE inline __m256i LoadWide(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Eight blocks a round of 128 bytes in four accumulators; joined at the end
// into the two blocks of the last, then into one.
VORLANE_WIDE __m128i EightLanes(uint16_t crc, const uint8_t*& p, uint64_t& bytes) {
  const __m256i by128 = PackWide(kBy128), by32 = PackWide(kBy32);
  __m256i a0 = _mm256_xor_si256(LoadWide(p), _mm256_set_epi64x(0, 0, 0, crc));
  __m256i a1 = LoadWide(p + 32), a2 = LoadWide(p + 64), a3 = LoadWide(p + 96);
  p += 128;
  bytes -= 128;
  for (; bytes >= 128; p += 128, bytes -= 128) {
    a0 = _mm256_xor_si256(AdvanceWide(a0, by128), LoadWide(p));
    a1 = _mm256_xor_si256(AdvanceWide(a1, by128), LoadWide(p + 32));
    a2 = _mm256_xor_si256(AdvanceWide(a2, by128), LoadWide(p + 64));
    a3 = _mm256_xor_si256(AdvanceWide(a3, by128), LoadWide(p + 96));
  }
  a1 = _mm256_xor_si256(AdvanceWide(a0, by32), a1);
  a2 = _mm256_xor_si256(AdvanceWide(a1, by32), a2);
  a3 = _mm256_xor_si256(AdvanceWide(a2, by32), a3);
  return _mm_xor_si128(Advance(_mm256_castsi256_si128(a3), Pack(kBy16)), _mm256_extracti128_si256(a3, 1));
}

}  // namespace

// __builtin_cpu_supports reads what the run-time's start-up code found;
// these may run in a static initializer before it.
bool FoldingAvailable() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("pclmul");
}

bool WideFoldingAvailable() {
  __builtin_cpu_init();
  return FoldingAvailable() && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("vpclmulqdq");
}

__attribute__((target("pclmul"))) uint16_t CrcBytesByFolding(uint16_t crc, const uint8_t* p, uint64_t bytes) {
  if (bytes < 16) return CrcBytesByTable(crc, p, bytes);
  // The register's start value adds to the message's first two bytes.
  __m128i a = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(crc));
  p += 16;
  bytes -= 16;
  if (bytes >= 48) a = FourLanes(a, p, bytes);
  return Finish(a, p, bytes);
}

VORLANE_WIDE uint16_t CrcBytesByWideFolding(uint16_t crc, const uint8_t* p, uint64_t bytes) {
  if (bytes < 128) return CrcBytesByFolding(crc, p, bytes);
  __m128i a = EightLanes(crc, p, bytes);
  return Finish(a, p, bytes);
}

#undef VORLANE_WIDE

}  // namespace hp48::detail

#else  // no carry-less multiply here: the tables do all

namespace hp48::detail {

bool FoldingAvailable() { return false; }
bool WideFoldingAvailable() { return false; }

uint16_t CrcBytesByFolding(uint16_t crc, const uint8_t* p, uint64_t bytes) { return CrcBytesByTable(crc, p, bytes); }
uint16_t CrcBytesByWideFolding(uint16_t crc, const uint8_t* p, uint64_t bytes) {
  return CrcBytesByTable(crc, p, bytes);
}

}  // namespace hp48::detail

#endif
