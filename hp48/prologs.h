// The object types the reader knows: prolog address, type and how the
// object's size is found.
#pragma once
#include <cstdint>

#include "hp48/object.h"

namespace hp48 {

enum class Layout : uint8_t {
  Fixed,      // a size of its own (Size nibbles, prolog included)
  Length,     // a 5-nibble length after the prolog counts itself and the body
  Composite,  // elements up to the end marker
  Name,       // 2-nibble character count, the characters
  Tagged,     // a name, then one object
  Directory,  // attached library, last-entry offset, entries
  Unsized,    // known, but the reader cannot size it
};

struct PrologInfo {
  uint32_t Prolog;
  Type ObjectType;
  Layout How;
  uint8_t Size;  // Fixed only
};

constexpr uint32_t kSemi = 0x0312B;  // the end marker of composites

constexpr uint32_t kFirstProlog = 0x02911, kLastProlog = 0x02E92;
// Every element of a composite is looked up: a direct index over the
// prolog range (0, or 1 + the entry's place in the table) keeps that to
// one load, inline.
extern const uint8_t* const kPrologIndexTable;
extern const PrologInfo kPrologs[];

// The entry of a prolog, or nullptr for an address that is not one.
inline const PrologInfo* FindProlog(uint32_t prolog) {
  if (prolog < kFirstProlog || prolog > kLastProlog) return nullptr;
  uint8_t i = kPrologIndexTable[prolog - kFirstProlog];
  return i == 0 ? nullptr : &kPrologs[i - 1];
}

}  // namespace hp48
