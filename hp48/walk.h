// The walk of one object over its nibbles: where it ends, or why it
// cannot be known.
#pragma once
#include <cstdint>

#include "hp48/nibbles.h"
#include "hp48/object.h"

namespace hp48 {

struct WalkResult {
  Damage Fault = Damage::None;  // CutShort, BadLength, UnknownInside, TooDeep, StrayEnd
  uint64_t End = 0;             // nibble after the object (when no fault)
  uint64_t Where = 0;           // nibble of the element at fault
  uint64_t Missing = 0;         // nibbles beyond the end (CutShort)
};

// Walks the object that starts at nibble 0 of n. Its prolog is known to
// be one of the table (top-level objects with another prolog are not walked).
WalkResult WalkObject(const Nibbles& n);

}  // namespace hp48
