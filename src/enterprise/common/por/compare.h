#pragma once

#include "enterprise/common/por/compare_errors.h"
#include "enterprise/common/por/unit.h"

// The order of units, as -1 (`a` comes first), 0 or +1.
//
// It keeps traits sorted, but it is not an order to hand to std::sort: a NaN gives +1 either way,
// and composites or traits with different names can form a cycle.
//
// Traits of one name find their partners on the other side as equality finds them, so the time is
// about n log n in the traits of one name. Nothing is allocated unless equality would.
namespace Por::Util {

// By values, then by traits. A unit compares 0 with itself even when it holds a NaN.
int CompareUnits(const View::Unit& a, const View::Unit& b);
bool UnitLess(const View::Unit& a, const View::Unit& b);

// By kind code, then by value. Strings go by their code units.
int CompareValues(const View::Unit& a, const View::Unit& b);

// By size, then by the first elements that differ.
int CompareArrays(const View::ArrayValue& a, const View::ArrayValue& b);

// By each side's first name that the other lacks, then by the first properties that differ.
int CompareComposites(const View::CompositeValue& a, const View::CompositeValue& b);

// By the traits that have no equal on the other side. A side without any comes first; otherwise
// each side is represented by the least of them under its first name.
int CompareTraits(const View::Unit& a, const View::Unit& b);

}  // namespace Por::Util
