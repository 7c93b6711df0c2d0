// The transmit and receive rings of a port. Positions are 1-based; every
// test of fullness looks at the count, never at the positions.
#include <algorithm>
#include <cstring>
#include <vector>

#include "serial/serial.h"

namespace ring {
namespace {

uint16_t Advance(uint16_t pos, uint16_t size) { return pos < size ? pos + 1 : 1; }

// As much of data as the ring has room for, in at most two pieces (up to
// the end of the storage, then from its start); how many bytes it took.
size_t PutSome(std::vector<uint8_t>& buffer, uint16_t size, uint16_t& tail, uint16_t& count, const uint8_t* data,
               size_t n) {
  size_t done = 0;
  while (done < n && count < size) {
    size_t piece =
        std::min<size_t>({n - done, static_cast<size_t>(size) - count, static_cast<size_t>(size) + 1 - tail});
    std::memcpy(&buffer[tail - 1], data + done, piece);
    size_t next = tail + piece;
    tail = static_cast<uint16_t>(next > size ? 1 : next);
    count = static_cast<uint16_t>(count + piece);
    done += piece;
  }
  return done;
}

}  // namespace

bool PutTx(PortRecord& p, uint8_t value) {
  if (p.TxCount >= p.TxSize) {
    ++p.OverflowCount;
    return false;
  }
  p.TxBuffer[p.TxTail - 1] = value;
  p.TxTail = Advance(p.TxTail, p.TxSize);
  ++p.TxCount;
  return true;
}

bool PutTxString(PortRecord& p, std::string_view text) {
  size_t n = text.size();
  // A string that would fill the ring exactly is refused too.
  if (static_cast<size_t>(p.TxCount) + n >= p.TxSize) {
    ++p.OverflowCount;
    return false;
  }
  if (n == 0) return true;
  size_t first = std::min<size_t>(n, static_cast<size_t>(p.TxSize) + 1 - p.TxTail);
  std::memcpy(&p.TxBuffer[p.TxTail - 1], text.data(), first);
  if (first == n) {
    size_t tail = p.TxTail + n;
    p.TxTail = static_cast<uint16_t>(tail > p.TxSize ? 1 : tail);
  } else {
    std::memcpy(&p.TxBuffer[0], text.data() + first, n - first);
    p.TxTail = static_cast<uint16_t>(n - first + 1);
  }
  p.TxCount = static_cast<uint16_t>(p.TxCount + n);
  return true;
}

size_t PutTxSome(PortRecord& p, const uint8_t* data, size_t count) {
  return PutSome(p.TxBuffer, p.TxSize, p.TxTail, p.TxCount, data, count);
}

bool TakeTx(PortRecord& p, uint8_t& value) {
  if (p.TxCount == 0) return false;
  value = p.TxBuffer[p.TxHead - 1];
  p.TxHead = Advance(p.TxHead, p.TxSize);
  --p.TxCount;
  return true;
}

bool PutRx(PortRecord& p, uint8_t value) {
  if (p.RxCount >= p.RxSize) {
    ++p.OverflowCount;
    return false;
  }
  p.RxBuffer[p.RxTail - 1] = value;
  p.RxTail = Advance(p.RxTail, p.RxSize);
  ++p.RxCount;
  return true;
}

size_t PutRxSome(PortRecord& p, const uint8_t* data, size_t count) {
  size_t done = PutSome(p.RxBuffer, p.RxSize, p.RxTail, p.RxCount, data, count);
  // Each byte that found the ring full counts, as it would one by one.
  p.OverflowCount = static_cast<uint16_t>(p.OverflowCount + (count - done));
  return done;
}

bool TakeRx(PortRecord& p, uint8_t& value) {
  if (p.RxCount == 0) return false;
  value = p.RxBuffer[p.RxHead - 1];
  p.RxHead = Advance(p.RxHead, p.RxSize);
  --p.RxCount;
  return true;
}

size_t TakeRxSome(PortRecord& p, uint8_t* data, size_t count) {
  size_t done = 0;
  while (done < count && p.RxCount > 0) {
    size_t piece = std::min<size_t>({count - done, p.RxCount, static_cast<size_t>(p.RxSize) + 1 - p.RxHead});
    std::memcpy(data + done, &p.RxBuffer[p.RxHead - 1], piece);
    size_t head = p.RxHead + piece;
    p.RxHead = static_cast<uint16_t>(head > p.RxSize ? 1 : head);
    p.RxCount = static_cast<uint16_t>(p.RxCount - piece);
    done += piece;
  }
  return done;
}

void UngetRx(PortRecord& p, uint8_t value) {
  // With a full ring the newest byte is overwritten and the count stays.
  if (p.RxCount >= p.RxSize)
    ++p.OverflowCount;
  else
    ++p.RxCount;
  p.RxHead = p.RxHead == 1 ? p.RxSize : p.RxHead - 1;
  p.RxBuffer[p.RxHead - 1] = value;
}

void ResetRings(PortRecord& p) {
  p.TxHead = p.TxTail = 1;
  p.TxCount = 0;
  p.RxHead = p.RxTail = 1;
  p.RxCount = 0;
}

}  // namespace ring
