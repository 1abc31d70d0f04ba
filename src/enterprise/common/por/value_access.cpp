/*
 * Finds a unit's kind, or its array or composite interface, by visiting its value and noting what
 * the visitor was called with.
 */
#include "enterprise/common/por/value_access.h"

namespace Por::Util {
namespace {

// Stays at None if the visit calls nothing, which callers can tell from a real kind.
struct GetValueTypeIndexVisitor {
  void operator()(const auto& value) { index = value.kKind; }

  ValueKind index = ValueKind::None;
};

template <class Interface>
Interface* CastTo(const View::Unit& unit) {
  Interface* result = nullptr;
  View::Visit(unit, Serialization::Helpers::InterfaceCaster<Interface>{result});
  return result;
}

}  // namespace

ValueKind GetValueKind(const View::Unit& unit) {
  GetValueTypeIndexVisitor visitor;
  View::Visit(unit, visitor);
  return visitor.index;
}

const View::ArrayValue* AsArray(const View::Unit& unit) {
  return CastTo<const View::ArrayValue>(unit);
}

const View::CompositeValue* AsComposite(const View::Unit& unit) {
  return CastTo<const View::CompositeValue>(unit);
}

}  // namespace Por::Util
