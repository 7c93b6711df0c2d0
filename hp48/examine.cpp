// Examine: the kind of file, then the object's walk, size, checksum and,
// for a library, its own check.
#include <cstring>

#include "hp48/crc.h"
#include "hp48/object.h"
#include "hp48/prologs.h"
#include "hp48/text_file.h"
#include "hp48/walk.h"

namespace hp48 {
namespace {

constexpr size_t kHeaderSize = 8;
// The most a transfer pads the last block with (1 KB blocks, 00h or 1Ah).
constexpr uint64_t kMaxPadding = 1023;

uint64_t FileByteOf(uint64_t nibble, size_t base) { return base + nibble / 2; }

// Library head: title count (2 nibbles), title, count again when there is
// a title, library number (3 nibbles); the CRC is the last 4 nibbles.
void ReadLibrary(const Nibbles& n, uint64_t end, size_t base, ObjectReport& r) {
  r.IsLibrary = true;
  if (end < 5 + 5 + 4) {  // no room for a title count and a CRC
    r.Crc = CrcRange(n, 0, end);
    r.Fault = Damage::BadLength;
    r.FaultOffset = base;
    return;
  }
  uint64_t bodyEnd = end - 4;
  uint64_t titleCount = n.Field(10, 2);
  uint64_t numberAt = titleCount == 0 ? 12 : 12 + 2 * titleCount + 2;
  if (numberAt + 3 <= bodyEnd) {
    for (uint64_t i = 0; i < titleCount; ++i)
      AppendCalculatorChar(r.LibraryTitle, static_cast<uint8_t>(n.Field(12 + 2 * i, 2)));
    r.LibraryNumber = static_cast<uint16_t>(n.Field(numberAt, 3));
  }
  r.LibraryStoredCrc = static_cast<uint16_t>(n.Field(bodyEnd, 4));
  uint16_t all = CrcRange(n, 0, 5);
  uint16_t body = 0;
  CrcRangeTwice(n, 5, bodyEnd - 5, all, body);
  r.Crc = CrcRange(n, bodyEnd, 4, all);
  r.LibraryComputedCrc = body;
  if (body != r.LibraryStoredCrc) {
    r.Fault = Damage::LibraryCrc;
    r.FaultOffset = FileByteOf(bodyEnd, base);
  }
}

// What follows the object: a spare half byte, or a transfer's padding, is
// normal; anything else means the file is not the object it claims to be.
void CheckTail(const uint8_t* tail, uint64_t count, uint64_t at, ObjectReport& r) {
  if (count == 0) return;
  bool padding = count <= kMaxPadding && (tail[0] == 0x00 || tail[0] == 0x1A);
  for (uint64_t i = 1; padding && i < count; ++i) padding = tail[i] == tail[0];
  if (padding) {
    r.PaddingBytes = count;
    return;
  }
  r.Fault = Damage::TrailingBytes;
  r.FaultOffset = at;
  r.FaultCount = count;
}

}  // namespace

void ExamineObject(const Nibbles& n, size_t base, ObjectReport& r) {
  if (n.Count < 5) {
    r.Fault = Damage::CutShort;
    r.FaultOffset = base;
    r.FaultCount = (5 - n.Count + 1) / 2;
    return;
  }
  r.Prolog = n.Field(0, 5);
  const PrologInfo* p = FindProlog(r.Prolog);
  if (!p) return;  // reported as an unknown prolog, never guessed
  r.ObjectType = p->ObjectType;
  if (p->How == Layout::Unsized) return;
  WalkResult w = WalkObject(n);
  if (w.Fault != Damage::None) {
    r.Fault = w.Fault;
    r.FaultOffset = FileByteOf(w.Where, base);
    r.FaultCount = (w.Missing + 1) / 2;
    return;
  }
  r.Sized = true;
  r.Nibbles = w.End;
  if (p->ObjectType == Type::Library)
    ReadLibrary(n, w.End, base, r);
  else
    r.Crc = CrcRange(n, 0, w.End);
}

ObjectReport Examine(const uint8_t* data, size_t size) {
  ObjectReport r;
  if (size >= 4 && std::memcmp(data, "%%HP", 4) == 0) {
    ExamineText(data, size, r);
    return r;
  }
  if (size < 4 || std::memcmp(data, "HPHP", 4) != 0) return r;
  r.Kind = FileKind::Binary;
  r.Header.assign(reinterpret_cast<const char*>(data), size < kHeaderSize ? size : kHeaderSize);
  r.Hp49 = r.Header.compare(0, 7, "HPHP49-") == 0;
  if (size < kHeaderSize) {
    r.Fault = Damage::CutShort;
    r.FaultOffset = size;
    r.FaultCount = kHeaderSize - size;
    return r;
  }
  Nibbles n{data + kHeaderSize, (size - kHeaderSize) * 2};
  ExamineObject(n, kHeaderSize, r);
  if (r.Sized && r.Fault == Damage::None) {
    uint64_t at = kHeaderSize + (r.Nibbles + 1) / 2;  // the last byte may hold a spare nibble
    CheckTail(data + at, size - at, at, r);
  }
  return r;
}

}  // namespace hp48
