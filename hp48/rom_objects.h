// Built-in objects of the calculator's ROM that programs and lists point
// to: user commands by name, and the small reals the calculator compiles
// into pointers (the 1 of « 1 + » is the real at 2A2C9h). The addresses
// are those of the HP48 S/SX and G/GX ROMs alike (both were checked).
#pragma once
#include <cstdint>

#include "hp48/number_text.h"

namespace hp48 {

// The command's name (UTF-8), or nullptr when the address is not one known.
const char* RomCommandName(uint32_t address);
// The operators of a unit's expression.
enum class UnitOperator : uint8_t { None, Times, Divide, Power, Prefix, End };
UnitOperator UnitOperatorAt(uint32_t address);
// How a built-in command is written inside an algebraic.
enum class Operator : uint8_t { None, Add, Subtract, Multiply, Divide, Power, Negate, Function };
Operator OperatorAt(uint32_t address);
// True, with the number, when the address is one of the ROM's reals.
bool RomReal(uint32_t address, Decimal& value);

}  // namespace hp48
