#include "hp48/expression_text.h"

#include <vector>

#include "base/cp437.h"
#include "hp48/charset.h"
#include "hp48/number_text.h"
#include "hp48/prologs.h"
#include "hp48/rom_objects.h"

namespace hp48 {
namespace {

// How tightly a term's text binds: a number or name, a power, a
// negation, a product or quotient, a sum or difference.
constexpr int kSum = 1, kProduct = 2, kNegation = 3, kPower = 4, kAtom = 9;
constexpr int kMaxElements = 256;

struct Term {
  std::string Text;
  int Binding = kAtom;
};

std::string Wrap(const Term& t, bool parentheses) { return parentheses ? "(" + t.Text + ")" : t.Text; }

// The text of a leaf at pos (a real, a complex number, a ROM real, a
// string, a character, a name) and its size; false for anything else.
bool Leaf(const Nibbles& n, uint64_t pos, std::string& text, uint64_t& size) {
  const uint32_t v = n.Field(pos, 5);
  Decimal real;
  if (RomReal(v, real)) {
    text = StandardText(real);
    size = 5;
    return true;
  }
  const uint64_t left = n.Count - pos;
  switch (v) {
    case 0x02933:
      size = 21;
      if (left >= size) text = StandardText(ReadReal(n, pos + 5));
      break;
    case 0x02977:
      size = 37;
      if (left >= size) text = ComplexText(ReadReal(n, pos + 5), ReadReal(n, pos + 21));
      break;
    case 0x029BF:
      size = 7;
      if (left >= size) text = CalculatorChars(n, pos + 5, 1);
      break;
    case 0x02A2C: {
      const uint32_t len = left >= 10 ? n.Field(pos + 5, 5) : 0;
      if (len < 5) return false;
      size = 5 + uint64_t{len};
      if (left >= size) text = CalculatorChars(n, pos + 10, (len - 5) / 2);
      break;
    }
    case 0x02E48:
    case 0x02E6D: {
      if (left < 7) return false;
      const uint64_t chars = n.Field(pos + 5, 2);
      size = 7 + 2 * chars;
      if (left >= size) text = CalculatorChars(n, pos + 7, chars);
      break;
    }
    default: return false;
  }
  return left >= size;
}

// Walks the elements of the composite at nibble at: each leaf pushed, each
// other element given to apply (false stops the walk). The text of the
// one term left at the end marker, or empty.
template <typename Apply>
std::string Evaluate(const Nibbles& n, uint64_t at, Apply apply) {
  std::vector<Term> stack;
  uint64_t pos = at + 5;
  for (int count = 0; count < kMaxElements && pos + 5 <= n.Count; ++count) {
    const uint32_t v = n.Field(pos, 5);
    if (v == kSemi) return stack.size() == 1 ? stack[0].Text : std::string();
    std::string text;
    uint64_t size = 0;
    if (Leaf(n, pos, text, size)) {
      stack.push_back({text, kAtom});
      pos += size;
      continue;
    }
    pos += 5;
    if (!apply(stack, v)) return {};
  }
  return {};
}

bool TwoTerms(std::vector<Term>& stack, Term& b) {
  if (stack.size() < 2) return false;
  b = stack.back();
  stack.pop_back();
  return true;
}

// The unit operators: a prefix joined to its unit, *, /, ^, and the _
// that joins the number to the units.
bool ApplyUnit(std::vector<Term>& stack, uint32_t address) {
  Term b;
  const UnitOperator op = UnitOperatorAt(address);
  if (op == UnitOperator::None || !TwoTerms(stack, b)) return false;
  Term& a = stack.back();
  switch (op) {
    case UnitOperator::Prefix: a.Text += b.Text; break;
    case UnitOperator::Times: a = {a.Text + "*" + Wrap(b, b.Binding <= kProduct), kProduct}; break;
    case UnitOperator::Divide: a = {a.Text + "/" + Wrap(b, b.Binding <= kProduct), kProduct}; break;
    case UnitOperator::Power: a = {Wrap(a, a.Binding <= kProduct) + "^" + b.Text, kPower}; break;
    case UnitOperator::End: a = {a.Text + "_" + b.Text, kAtom}; break;
    case UnitOperator::None: return false;
  }
  return true;
}

// A binary operator: its sign, how tightly it binds, and below which
// binding each operand is put in parentheses (- and / do not associate to
// the right, ^ not to the left).
struct Infix {
  Operator Op;
  const char* Sign;
  int Binding, LeftBelow, RightBelow;
};
constexpr Infix kInfix[] = {
    {Operator::Add, "+", kSum, kSum, kSum},
    {Operator::Subtract, "-", kSum, kSum, kSum + 1},
    {Operator::Multiply, "*", kProduct, kProduct, kProduct},
    {Operator::Divide, "/", kProduct, kProduct, kProduct + 1},
    {Operator::Power, "^", kPower, kPower + 1, kPower},
};

bool ApplyAlgebraic(std::vector<Term>& stack, uint32_t address) {
  const Operator op = OperatorAt(address);
  if (op == Operator::None || stack.empty()) return false;
  Term& top = stack.back();
  if (op == Operator::Function) {
    top = {base::Cp(RomCommandName(address)) + "(" + top.Text + ")", kAtom};
    return true;
  }
  if (op == Operator::Negate) {
    top = {"-" + Wrap(top, top.Binding < kNegation), kNegation};
    return true;
  }
  Term b;
  if (!TwoTerms(stack, b)) return false;
  Term& a = stack.back();
  for (const Infix& i : kInfix) {
    if (i.Op != op) continue;
    a = {Wrap(a, a.Binding < i.LeftBelow) + i.Sign + Wrap(b, b.Binding < i.RightBelow), i.Binding};
    return true;
  }
  return false;
}

}  // namespace

std::string UnitText(const Nibbles& n, uint64_t at) { return Evaluate(n, at, ApplyUnit); }

std::string AlgebraicText(const Nibbles& n, uint64_t at) {
  std::string text = Evaluate(n, at, ApplyAlgebraic);
  return text.empty() ? text : "'" + text + "'";
}

}  // namespace hp48
