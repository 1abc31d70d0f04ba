#pragma once

#include "enterprise/common/por/unit.h"
#include "enterprise/common/por/visitors.h"

// Dispatches on the kinds of two units. An operation offers
//
//   Apply(left, right)   for the value interfaces of two units of one kind;
//   Apply(left, right)   for two different ValueKinds.
//
// Neither is called when one of the units visits nothing.
namespace Por::Util::BinaryValueOperation {

// Visits the right unit, once the value of the left one is known.
template <class Operation, class LeftValue>
struct RightResolver {
  template <class RightValue>
  void operator()(const RightValue& right) const {
    if constexpr (LeftValue::kKind == RightValue::kKind) {
      operation.Apply(left, right);
    } else {
      operation.Apply(LeftValue::kKind, RightValue::kKind);
    }
  }

  Operation& operation;
  LeftValue& left;
};

// Visits the left unit, in any layer.
template <class Operation>
struct LeftResolver {
  template <class LeftValue>
  void operator()(LeftValue& left) const {
    View::Visit(right, RightResolver<Operation, LeftValue>{operation, left});
  }

  Operation& operation;
  const View::Unit& right;
};

}  // namespace Por::Util::BinaryValueOperation
