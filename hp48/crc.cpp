#include "hp48/crc.h"

#include <array>
#include <cstring>

#include "hp48/crc_detail.h"
#include "hp48/object.h"

namespace hp48 {
namespace {

uint16_t NibbleStep(uint16_t crc, uint8_t nibble) {
  return static_cast<uint16_t>((crc >> 4) ^ (((crc ^ nibble) & 0x0F) * 0x1081));
}

// Slice k: the CRC change of a byte followed by k zero bytes.
constexpr int kSlices = 16;
using Tables = std::array<std::array<uint16_t, 256>, kSlices>;

Tables MakeTables() {
  Tables t{};
  for (int v = 0; v < 256; ++v) t[0][v] = NibbleStep(NibbleStep(0, v & 0x0F), static_cast<uint8_t>(v >> 4));
  for (int k = 1; k < kSlices; ++k)
    for (int v = 0; v < 256; ++v) t[k][v] = static_cast<uint16_t>((t[k - 1][v] >> 8) ^ t[0][t[k - 1][v] & 0xFF]);
  return t;
}

// Built once at start-up, so the loops below read it without a guard.
const Tables kT = MakeTables();

uint16_t ByteStep(uint16_t crc, uint8_t byte) { return static_cast<uint16_t>((crc >> 8) ^ kT[0][(crc ^ byte) & 0xFF]); }

[[gnu::always_inline]] inline uint16_t SixteenBytes(uint16_t crc, const uint8_t* p) {
  uint64_t a, b;
  std::memcpy(&a, p, 8);
  std::memcpy(&b, p + 8, 8);
  a ^= crc;
  return static_cast<uint16_t>(kT[15][a & 0xFF] ^ kT[14][(a >> 8) & 0xFF] ^ kT[13][(a >> 16) & 0xFF] ^
                               kT[12][(a >> 24) & 0xFF] ^ kT[11][(a >> 32) & 0xFF] ^ kT[10][(a >> 40) & 0xFF] ^
                               kT[9][(a >> 48) & 0xFF] ^ kT[8][a >> 56] ^ kT[7][b & 0xFF] ^ kT[6][(b >> 8) & 0xFF] ^
                               kT[5][(b >> 16) & 0xFF] ^ kT[4][(b >> 24) & 0xFF] ^ kT[3][(b >> 32) & 0xFF] ^
                               kT[2][(b >> 40) & 0xFF] ^ kT[1][(b >> 48) & 0xFF] ^ kT[0][b >> 56]);
}

// The state change of one zero nibble is linear: a 16 x 16 bit matrix,
// kept as the images of the 16 unit vectors.
using Matrix = std::array<uint16_t, 16>;

uint16_t Apply(const Matrix& m, uint16_t v) {
  uint16_t out = 0;
  for (int i = 0; i < 16; ++i)
    if (v & (1u << i)) out ^= m[i];
  return out;
}

Matrix Compose(const Matrix& second, const Matrix& first) {
  Matrix out{};
  for (int i = 0; i < 16; ++i) out[i] = Apply(second, first[i]);
  return out;
}

// M^(2^k), k = 0 to 63, for zero-nibble runs of any length.
std::array<Matrix, 64> MakePowers() {
  std::array<Matrix, 64> p{};
  for (int i = 0; i < 16; ++i) p[0][i] = NibbleStep(static_cast<uint16_t>(1u << i), 0);
  for (size_t k = 1; k < p.size(); ++k) p[k] = Compose(p[k - 1], p[k - 1]);
  return p;
}
const std::array<Matrix, 64> kPowers = MakePowers();

// crc after count zero nibbles, from crc.
uint16_t AdvanceByZeros(uint16_t crc, uint64_t count) {
  for (int k = 0; count > 0; ++k, count >>= 1)
    if (count & 1) crc = Apply(kPowers[k], crc);
  return crc;
}

// The fastest way this processor has for long runs, chosen once. Below
// kFoldFrom bytes folding's set-up and its closing table pass over 16
// bytes cost more than the tables save.
using BytePath = uint16_t (*)(uint16_t crc, const uint8_t* p, uint64_t bytes);
const BytePath kLongRuns = detail::WideFoldingAvailable() ? detail::CrcBytesByWideFolding
                           : detail::FoldingAvailable()   ? detail::CrcBytesByFolding
                                                          : detail::CrcBytesByTable;
constexpr uint64_t kFoldFrom = 64;

uint16_t CrcBytes(uint16_t crc, const uint8_t* p, uint64_t bytes) {
  return bytes >= kFoldFrom ? kLongRuns(crc, p, bytes) : detail::CrcBytesByTable(crc, p, bytes);
}

}  // namespace

uint16_t CrcRange(const Nibbles& n, uint64_t from, uint64_t count, uint16_t crc) {
  uint64_t i = from, end = from + count;
  if (i < end && (i & 1)) crc = NibbleStep(crc, n.At(i++));
  uint64_t bytes = (end - i) >> 1;
  crc = CrcBytes(crc, n.Bytes + (i >> 1), bytes);
  i += 2 * bytes;
  if (i < end) crc = NibbleStep(crc, n.At(i));
  return crc;
}

// The CRC is linear: from a, the nibbles give their CRC from 0 combined
// with a carried through as many zero nibbles. One pass serves both.
void CrcRangeTwice(const Nibbles& n, uint64_t from, uint64_t count, uint16_t& a, uint16_t& b) {
  uint16_t fromZero = CrcRange(n, from, count, 0);
  a = static_cast<uint16_t>(fromZero ^ AdvanceByZeros(a, count));
  b = b == 0 ? fromZero : CrcRange(n, from, count, b);
}

namespace detail {

// Whole bytes: a long run goes as four independent chains side by side
// (each step of one chain waits for its previous step, four keep the
// processor busy), joined afterwards through the zero-nibble powers.
uint16_t CrcBytesByTable(uint16_t crc, const uint8_t* p, uint64_t bytes) {
  if (bytes >= 1024) {
    const uint64_t q = (bytes / 4) & ~uint64_t{15};
    uint16_t c1 = 0, c2 = 0, c3 = 0;
    for (uint64_t k = 0; k < q; k += 16) {
      crc = SixteenBytes(crc, p + k);
      c1 = SixteenBytes(c1, p + q + k);
      c2 = SixteenBytes(c2, p + 2 * q + k);
      c3 = SixteenBytes(c3, p + 3 * q + k);
    }
    const uint8_t* last = p + 3 * q + q;
    uint64_t rest = bytes - 4 * q;
    for (; rest >= 16; rest -= 16, last += 16) c3 = SixteenBytes(c3, last);
    for (; rest > 0; --rest) c3 = ByteStep(c3, *last++);
    crc = static_cast<uint16_t>(AdvanceByZeros(crc, 2 * q) ^ c1);
    crc = static_cast<uint16_t>(AdvanceByZeros(crc, 2 * q) ^ c2);
    return static_cast<uint16_t>(AdvanceByZeros(crc, 2 * (bytes - 3 * q)) ^ c3);
  }
  for (; bytes >= 16; bytes -= 16, p += 16) crc = SixteenBytes(crc, p);
  for (; bytes > 0; --bytes) crc = ByteStep(crc, *p++);
  return crc;
}

}  // namespace detail

uint16_t CrcOfNibbles(const uint8_t* nibbles, size_t count, uint16_t crc) {
  for (size_t i = 0; i < count; ++i) crc = NibbleStep(crc, nibbles[i] & 0x0F);
  return crc;
}

}  // namespace hp48
