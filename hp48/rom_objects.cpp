#include "hp48/rom_objects.h"

#include <algorithm>
#include <iterator>

namespace hp48 {
namespace {

struct Command {
  uint32_t Address;
  const char* Name;
};

// In address order. A unit is its number, then its units in reverse
// Polish order with the unit operators (10B5Eh to 10B86h: *, /, ^, a
// prefix, and the _ that ends it). A quoted name in a program lies between the two quote
// marks (23654h, 23679h).
constexpr Command kCommands[] = {
    {0x10B5E, "*"},     {0x10B68, "/"},    {0x10B72, "^"},    {0x10B86, "_"},     {0x1A3BE, "EVAL"}, {0x1A995, "NEG"},
    {0x1AA1F, "ABS"},   {0x1AB67, "+"},    {0x1AD09, "-"},    {0x1ADEE, "*"},     {0x1AF05, "/"},    {0x1B02D, "^"},
    {0x1B278, "INV"},   {0x1B426, "SQ"},   {0x1B4AC, "SIN"},  {0x1B505, "COS"},   {0x1B55E, "TAN"},  {0x1B905, "EXP"},
    {0x1B94F, "LN"},    {0x1B9C6, "LOG"},  {0x1C9B8, "SIZE"}, {0x1D407, "PUT"},   {0x1D7C6, "GET"},  {0x1FB87, "DUP"},
    {0x1FBA2, "DUP2"},  {0x1FBBD, "SWAP"}, {0x1FBD8, "DROP"}, {0x1FBF3, "DROP2"}, {0x1FC0E, "ROT"},  {0x1FC29, "OVER"},
    {0x1FCEB, "CLEAR"}, {0x20B40, "RCL"},  {0x20CCD, "STO"},  {0x2361E, "«"},     {0x23639, "»"},    {0x23654, "'"},
    {0x23679, "'"},
};

// 0 to 9, -1 to -9, then π: reals of 21 nibbles one after the other.
constexpr uint32_t kFirstReal = 0x2A2B4, kRealSize = 21, kReals = 20;

}  // namespace

UnitOperator UnitOperatorAt(uint32_t address) {
  switch (address) {
    case 0x10B5E: return UnitOperator::Times;
    case 0x10B68: return UnitOperator::Divide;
    case 0x10B72: return UnitOperator::Power;
    case 0x10B7C: return UnitOperator::Prefix;
    case 0x10B86: return UnitOperator::End;
    default: return UnitOperator::None;
  }
}

Operator OperatorAt(uint32_t address) {
  switch (address) {
    case 0x1AB67: return Operator::Add;
    case 0x1AD09: return Operator::Subtract;
    case 0x1ADEE: return Operator::Multiply;
    case 0x1AF05: return Operator::Divide;
    case 0x1B02D: return Operator::Power;
    case 0x1A995: return Operator::Negate;
    // The functions of one argument, written NAME(x).
    case 0x1AA1F:
    case 0x1B278:
    case 0x1B426:
    case 0x1B4AC:
    case 0x1B505:
    case 0x1B55E:
    case 0x1B905:
    case 0x1B94F:
    case 0x1B9C6: return Operator::Function;
    default: return Operator::None;
  }
}

const char* RomCommandName(uint32_t address) {
  auto it = std::lower_bound(std::begin(kCommands), std::end(kCommands), address,
                             [](const Command& c, uint32_t a) { return c.Address < a; });
  return it != std::end(kCommands) && it->Address == address ? it->Name : nullptr;
}

bool RomReal(uint32_t address, Decimal& value) {
  if (address < kFirstReal || (address - kFirstReal) % kRealSize != 0) return false;
  const uint32_t i = (address - kFirstReal) / kRealSize;
  if (i >= kReals) return false;
  value = Decimal{};
  if (i == kReals - 1) {
    const uint8_t pi[12] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 9};
    std::copy(std::begin(pi), std::end(pi), value.Digits);
    return true;
  }
  value.Negative = i >= 10;
  value.Digits[0] = static_cast<uint8_t>(i >= 10 ? i - 9 : i);
  return true;
}

}  // namespace hp48
