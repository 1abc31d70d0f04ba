#pragma once

#include "enterprise/common/por/unit.h"
#include "enterprise/common/por/unit_factory.h"

namespace Por::Util {

// Writes the value of `source` into `target` in place. An array is refilled with copies of the
// source's elements, made with `factory`; a composite is assigned property by property, and keeps
// those that the source lacks. Traits are never written.
//
// Throws, and has then changed nothing, when at any level
//   the kinds differ                          Errors::DifferentTypes,
//   the target lacks a property of the source Errors::DifferentProperties,
//   the target lacks a trait of the source    Errors::DifferentTraits,
// and when the pair reaches below kMaxUnitDepth Errors::TypeMismatch.
//
// `source` may be `target` or a view of it, but neither may lie inside the other.
void AssignUnit(Modification::Unit& target, const View::Unit& source,
                Construction::UnitFactory& factory);

}  // namespace Por::Util
