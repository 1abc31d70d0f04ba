#pragma once

#include <cstdint>

#include "enterprise/common/por/types_mismatch.h"
#include "enterprise/common/por/unit.h"

// Ready-made visitors, and visiting with a functor:
//
//   View::Visit(unit, Overloaded{
//       [&](const View::ArrayValue& array) { ForEach(array, ...); },
//       [&](const DataValue auto& value) { Use(value.Get()); },
//       [&](const auto& other) { Reject(other.kKind); }});
//
// All of them live on the stack and allocate nothing.
namespace Por {

template <class... Functors>
struct Overloaded : Functors... {
  using Functors::operator()...;
};

template <class... Functors>
Overloaded(Functors...) -> Overloaded<Functors...>;

namespace Util {

// Rejects every value as not being of the expected kind.
struct TypeMismatchThrowingVisitor {
  template <class Value>
  [[noreturn]] void operator()(const Value&) const {
    Detail::MakeTypeMismatchError(expected, Value::kKind).Throw();
  }

  ValueKind expected;
};

}  // namespace Util

namespace Detail {

// Hands every visit to a functor, which it holds or, given a reference type, refers to.
template <class Layer, class Functor>
class VisitorAdaptor : public UnitVisitor<Layer> {
 public:
  template <class T>
  using Value = typename Layer::template Value<T>;

  explicit VisitorAdaptor(Functor functor) : functor_(functor) {}

  void Visit(typename Layer::Nil& value) override { functor_(value); }
  void Visit(Value<bool>& value) override { functor_(value); }
  void Visit(Value<std::uint8_t>& value) override { functor_(value); }
  void Visit(Value<std::int8_t>& value) override { functor_(value); }
  void Visit(Value<std::uint16_t>& value) override { functor_(value); }
  void Visit(Value<std::int16_t>& value) override { functor_(value); }
  void Visit(Value<std::uint32_t>& value) override { functor_(value); }
  void Visit(Value<std::int32_t>& value) override { functor_(value); }
  void Visit(Value<std::uint64_t>& value) override { functor_(value); }
  void Visit(Value<std::int64_t>& value) override { functor_(value); }
  void Visit(Value<double>& value) override { functor_(value); }
  void Visit(Value<Bytes>& value) override { functor_(value); }
  void Visit(Value<Common::Guid>& value) override { functor_(value); }
  void Visit(Value<Common::String>& value) override { functor_(value); }
  void Visit(Value<Common::Error>& value) override { functor_(value); }
  void Visit(typename Layer::Array& value) override { functor_(value); }
  void Visit(typename Layer::Composite& value) override { functor_(value); }

 private:
  [[no_unique_address]] Functor functor_;
};

struct IgnoreValue {
  void operator()(const auto&) const {}
};

// Does nothing for the kinds that a subclass does not override.
template <class Layer>
class NullVisitor : public VisitorAdaptor<Layer, IgnoreValue> {
 public:
  NullVisitor() : NullVisitor::VisitorAdaptor({}) {}
};

// Throws the type mismatch for the kinds that a subclass does not override.
template <class Layer>
class ThrowingVisitor : public VisitorAdaptor<Layer, Util::TypeMismatchThrowingVisitor> {
 public:
  explicit ThrowingVisitor(ValueKind expected) : ThrowingVisitor::VisitorAdaptor({expected}) {}
};

// Expects the kind of `Interface`; a subclass overrides that visit.
template <class Layer, class Interface>
class KindVisitor : public ThrowingVisitor<Layer> {
 public:
  KindVisitor() : ThrowingVisitor<Layer>(Interface::kKind) {}

  void Visit(Interface&) override {}
};

}  // namespace Detail

namespace View {

namespace Detail {
template <class Functor>
using UnitVisitorAdaptor = Por::Detail::VisitorAdaptor<Layer, Functor&>;
}  // namespace Detail

using NullVisitor = Por::Detail::NullVisitor<Layer>;
using TypeMismatchThrowingVisitor = Por::Detail::ThrowingVisitor<Layer>;
using ArrayVisitor = Por::Detail::KindVisitor<Layer, const ArrayValue>;
using CompositeVisitor = Por::Detail::KindVisitor<Layer, const CompositeValue>;

// Calls `functor` with the unit's value interface of this layer.
template <class Functor>
void Visit(const Unit& unit, Functor&& functor) {
  Detail::UnitVisitorAdaptor<Functor> adaptor(functor);
  unit.Accept(adaptor);
}

}  // namespace View

namespace Modification {

namespace Detail {
template <class Functor>
using UnitVisitorAdaptor = Por::Detail::VisitorAdaptor<Layer, Functor&>;
}  // namespace Detail

template <class Functor>
void Visit(Unit& unit, Functor&& functor) {
  Detail::UnitVisitorAdaptor<Functor> adaptor(functor);
  unit.Accept(adaptor);
}

}  // namespace Modification

namespace Construction {

namespace Detail {
template <class Functor>
using UnitVisitorAdaptor = Por::Detail::VisitorAdaptor<Layer, Functor&>;
}  // namespace Detail

using NullVisitor = Por::Detail::NullVisitor<Layer>;
using TypeMismatchThrowingVisitor = Por::Detail::ThrowingVisitor<Layer>;
using ArrayVisitor = Por::Detail::KindVisitor<Layer, ArrayValue>;
using CompositeVisitor = Por::Detail::KindVisitor<Layer, CompositeValue>;

template <class Functor>
void Visit(Unit& unit, Functor&& functor) {
  Detail::UnitVisitorAdaptor<Functor> adaptor(functor);
  unit.Accept(adaptor);
}

}  // namespace Construction
}  // namespace Por
