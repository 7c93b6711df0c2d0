// Units and algebraics written as the calculator writes them: their
// elements, stored in reverse Polish order, put back in infix with the
// parentheses the operators need ("2.5_km/s", 'SIN(X)+X^2-Y/(2*Z)').
#pragma once
#include <cstdint>
#include <string>

#include "hp48/nibbles.h"

namespace hp48 {

// The object at nibble at (a unit, an algebraic) in CP437; empty when an
// element is not one the expression can be written with (a command the
// reader does not know by its operator, a composite inside).
std::string UnitText(const Nibbles& n, uint64_t at);
std::string AlgebraicText(const Nibbles& n, uint64_t at);

}  // namespace hp48
