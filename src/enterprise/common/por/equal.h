#pragma once

#include "enterprise/common/por/unit.h"

// Structural equality. Kinds must agree exactly, doubles are equal as IEEE 754 has it, errors when
// CompareErrors() is 0, and the order of properties and traits does not count.
//
// A few traits of one name are tested each against each, more are sorted by hash first, so the time
// is about n log n in the traits of one name and otherwise about linear, however the traits nest.
// Nothing is allocated unless a name has more than a few traits, traits within traits are large or
// an error has a long field name.
namespace Por::Util {

// Traits and values. A unit is equal to itself even when it holds a NaN.
bool UnitsEqual(const View::Unit& a, const View::Unit& b);

// Leaves out the traits of `a` and `b` themselves, but not those of their children.
bool ValuesEqual(const View::Unit& a, const View::Unit& b);
bool ArraysEqual(const View::ArrayValue& a, const View::ArrayValue& b);
bool CompositesEqual(const View::CompositeValue& a, const View::CompositeValue& b);

// Whether for each trait of `a`, `b` has one of the same name with an equal unit.
bool TraitsIncludedIn(const View::Unit& a, const View::Unit& b);

// Inclusion both ways: how often an equal trait occurs does not count.
bool TraitsEqual(const View::Unit& a, const View::Unit& b);

namespace Detail {

class ComparisonMemo;

// The first of `traits` that has the name of `trait` and an equal unit, or null.
const View::Trait* FindEqualTrait(const View::Traits& traits, const View::Trait& trait,
                                  ComparisonMemo& memo);

}  // namespace Detail

}  // namespace Por::Util
