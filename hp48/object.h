// What an HP48 file holds: the object reader.
//
// Input: the bytes of a file. A binary transfer file is the 8-byte header
// "HPHP48-x" (or "HPHP49-x") followed by the object, two nibbles a byte, low
// nibble first. The reader walks the object itself (composites to their end
// marker, length-prefixed objects by their length field) for its size, and
// computes the checksum the calculator's BYTES command shows: the CRC-16 of
// its nibbles in memory order. A library's own stored CRC is checked. An
// ASCII transfer file ("%%HP: T(t)A(a)F(f);") is source text; when its text
// is a ->ASC string (hex digits, checksum last) the string is decoded and
// its object examined the same way.
//
// Hostile input is safe: time is linear in the input, memory is bounded by
// a fixed nesting depth, and anything the walk cannot vouch for is reported,
// never guessed. No screen, no file system: bytes in, a report out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hp48 {

enum class Type : uint8_t {
  Unknown,  // a prolog the reader does not know
  SystemBinary,
  Real,
  LongReal,
  Complex,
  LongComplex,
  Character,
  Array,
  LinkedArray,
  String,
  BinaryInteger,
  List,
  Directory,
  Algebraic,
  Unit,
  Tagged,
  Grob,
  Library,
  Backup,
  LibraryData,
  Program,
  Code,
  GlobalName,
  LocalName,
  RomPointer,
  External,  // 02BAA-02C10: types whose layout the reader does not know
};

// The type's name as the screen shows it (UTF-8, French).
const char* TypeName(Type t);

// Why an object could not be vouched for. Offsets are bytes from the start
// of the file, 0-based (a nibble offset n lies in byte header + n / 2).
enum class Damage : uint8_t {
  None,
  CutShort,       // the object runs past the end of the file
  TrailingBytes,  // the object ends before the file does (not padding)
  BadLength,      // a length field smaller than itself
  UnknownInside,  // an element whose size cannot be known
  TooDeep,        // nesting beyond kMaxDepth
  StrayEnd,       // an end marker where an object was expected
  LibraryCrc,     // a library whose stored CRC is not the CRC of its body
  AscChecksum,    // a ->ASC string whose checksum does not match
  AscDigits,      // a ->ASC string with a character that is not a hex digit
  TooLarge,       // a file past what the reader examines (FaultCount: its size)
};

constexpr int kMaxDepth = 1024;

enum class FileKind : uint8_t { NotHp48, Binary, Text };

struct ObjectReport {
  FileKind Kind = FileKind::NotHp48;
  // Binary files.
  std::string Header;   // "HPHP48-W"
  bool Hp49 = false;    // "HPHP49-" header
  uint32_t Prolog = 0;  // the first five nibbles
  Type ObjectType = Type::Unknown;
  bool Sized = false;    // Nibbles and Crc are known
  uint64_t Nibbles = 0;  // object size; BYTES shows Nibbles / 2
  uint16_t Crc = 0;      // BYTES checksum
  // Libraries.
  bool IsLibrary = false;
  std::string LibraryTitle;  // UTF-8
  uint16_t LibraryNumber = 0;
  uint16_t LibraryStoredCrc = 0;
  uint16_t LibraryComputedCrc = 0;
  // Damage, with the byte of the file where it was found.
  Damage Fault = Damage::None;
  uint64_t FaultOffset = 0;
  uint64_t FaultCount = 0;    // bytes in excess (TrailingBytes), missing (CutShort)
  uint64_t PaddingBytes = 0;  // trailing 00h or 1Ah bytes left by a transfer
  // Text files.
  char Translate = 0, Angle = 0, Fraction = 0;  // 0 when the header lacks it
  bool HasAsc = false;                          // a ->ASC string was decoded
  uint16_t AscStoredCrc = 0;

  // TooLarge counts too: what cannot be vouched for is not sent unasked.
  bool Damaged() const { return Fault != Damage::None; }
};

// Examines a whole file.
ObjectReport Examine(const uint8_t* data, size_t size);
inline ObjectReport Examine(std::string_view bytes) {
  return Examine(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The CRC-16 the calculator computes in hardware, one nibble at a time.
uint16_t CrcOfNibbles(const uint8_t* nibbles, size_t count, uint16_t crc = 0);

// The report as lines for a details window (UTF-8, each at most 49
// characters): type, size and checksum as BYTES shows them, library title,
// number and CRC, the damage and where, or "Fichier non HP48".
std::vector<std::string> DetailLines(const ObjectReport& r);
// One line naming the damage and where (empty when there is none).
std::string DamageText(const ObjectReport& r);

}  // namespace hp48
