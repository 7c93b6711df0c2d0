// The transmit and receive rings of a port. Positions are 1-based; every
// test of fullness looks at the count, never at the positions.
#include <algorithm>
#include <cstring>
#include <vector>

#include "serial/serial.h"

namespace ring {
namespace {

// One ring of a port: its storage and positions in the record.
struct Ring {
  std::vector<uint8_t>& Buffer;
  uint16_t Size;
  uint16_t& Head;
  uint16_t& Tail;
  uint16_t& Count;
};
Ring TxRing(PortRecord& p) { return {p.TxBuffer, p.TxSize, p.TxHead, p.TxTail, p.TxCount}; }
Ring RxRing(PortRecord& p) { return {p.RxBuffer, p.RxSize, p.RxHead, p.RxTail, p.RxCount}; }

uint16_t Advance(uint16_t pos, uint16_t size) { return pos < size ? pos + 1 : 1; }

// A byte at the tail; one that finds the ring full is lost, and counted.
bool PutOne(Ring r, uint16_t& overflows, uint8_t value) {
  if (r.Count >= r.Size) {
    ++overflows;
    return false;
  }
  r.Buffer[r.Tail - 1] = value;
  r.Tail = Advance(r.Tail, r.Size);
  ++r.Count;
  return true;
}

bool TakeOne(Ring r, uint8_t& value) {
  if (r.Count == 0) return false;
  value = r.Buffer[r.Head - 1];
  r.Head = Advance(r.Head, r.Size);
  --r.Count;
  return true;
}

// As much of data as the ring has room for, in at most two pieces (up to
// the end of the storage, then from its start); how many bytes it took.
size_t PutSome(Ring r, const uint8_t* data, size_t n) {
  size_t done = 0;
  while (done < n && r.Count < r.Size) {
    size_t piece =
        std::min<size_t>({n - done, static_cast<size_t>(r.Size) - r.Count, static_cast<size_t>(r.Size) + 1 - r.Tail});
    std::memcpy(&r.Buffer[r.Tail - 1], data + done, piece);
    size_t next = r.Tail + piece;
    r.Tail = static_cast<uint16_t>(next > r.Size ? 1 : next);
    r.Count = static_cast<uint16_t>(r.Count + piece);
    done += piece;
  }
  return done;
}

}  // namespace

bool PutTx(PortRecord& p, uint8_t value) { return PutOne(TxRing(p), p.OverflowCount, value); }

bool PutTxString(PortRecord& p, std::string_view text) {
  size_t n = text.size();
  // A string that would fill the ring exactly is refused too.
  if (static_cast<size_t>(p.TxCount) + n >= p.TxSize) {
    ++p.OverflowCount;
    return false;
  }
  PutSome(TxRing(p), reinterpret_cast<const uint8_t*>(text.data()), n);
  return true;
}

size_t PutTxSome(PortRecord& p, const uint8_t* data, size_t count) { return PutSome(TxRing(p), data, count); }

bool TakeTx(PortRecord& p, uint8_t& value) { return TakeOne(TxRing(p), value); }

bool PutRx(PortRecord& p, uint8_t value) { return PutOne(RxRing(p), p.OverflowCount, value); }

size_t PutRxSome(PortRecord& p, const uint8_t* data, size_t count) {
  size_t done = PutSome(RxRing(p), data, count);
  // Each byte that found the ring full counts, as it would one by one.
  p.OverflowCount = static_cast<uint16_t>(p.OverflowCount + (count - done));
  return done;
}

bool TakeRx(PortRecord& p, uint8_t& value) { return TakeOne(RxRing(p), value); }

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
