#pragma once

#include "enterprise/common/por/unit.h"

namespace Por {

// Whether `candidate` fits `pattern`, a unit whose traits are conditions: each trait's name selects
// an operator, such as "Less", "Like" or "Not", and its unit is the operand.
//
// A nil pattern without traits matches anything. Any other needs a candidate of its own kind that
// meets every condition or, where there is none, has an equal value. A composite's value is matched
// property by property instead, and those that the pattern does not name are ignored.
//
// An unknown operator or an unfit operand throws Errors::BadPattern, and a range without one of its
// ends Errors::ElementNotFound. A pattern deeper than kMaxUnitDepth, through its properties and the
// operands of "Not" and "Or", throws Errors::TypeMismatch. Any thread may match.
bool MatchUnit(const View::Unit& candidate, const View::Unit& pattern);

}  // namespace Por
