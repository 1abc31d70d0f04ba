#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>

#include "enterprise/common/por/array_value_holder.h"
#include "enterprise/common/por/composite_value_holder.h"
#include "enterprise/common/por/traits_holder.h"
#include "enterprise/common/por/unit.h"

// The in-memory unit and the holders of the values that have no children. The factory, and this
// module's operations that know a unit's exact type, name these classes; everything else works
// through the interfaces.
namespace Por {

class NilValueHolder final : public Construction::NilValue {};

// The error read back from its flat form: a record depends on the module that made it, which the
// unit may outlive.
Common::Error DetachError(const Common::Error& error);

// A unit made with an error holds it detached; an error that is set shares its chain with the
// argument.
template <DataType T>
class ValueHolder final : public Construction::Value<T> {
 public:
  explicit ValueHolder(Passed<T> value) : value_(Made(value)) {}

  Passed<T> Get() const override { return value_; }
  void Set(Passed<T> value) override { value_ = value; }

 private:
  static T Made(Passed<T> value) {
    if constexpr (std::is_same_v<T, Common::Error>) {
      return DetachError(value);
    } else {
      return value;
    }
  }

  T value_;
};

template <class T>
using ScalarValueHolder = ValueHolder<T>;
template <class T>
using ComplexValueHolder = ValueHolder<T>;

namespace Detail {
template <class... Data>
std::tuple<NilValueHolder, ValueHolder<Data>..., ArrayValueHolder, CompositeValueHolder>
    ListHolders(std::type_identity<std::tuple<Data...>>);
}  // namespace Detail

// The holder of every kind, in kind order.
using Holders = decltype(Detail::ListHolders(std::type_identity<DataTypes>()));

static_assert([]<class... Holder>(std::type_identity<std::tuple<Holder...>>) {
  std::size_t place = 0;
  return ((Holder::kKind == static_cast<ValueKind>(place++)) && ...);
}(std::type_identity<Holders>()));

template <ValueKind kind>
using HolderOf = std::tuple_element_t<static_cast<std::size_t>(kind), Holders>;

// The holder is the unit's value interface in all three layers.
template <class Holder>
class Object final : public Construction::Unit {
 public:
  explicit Object(const auto&... value) : value_(value...) {}

  void Accept(View::UnitReader& reader) const override { reader.Visit(value_); }
  const View::Traits& Traits() const override { return traits_; }
  void Accept(Modification::UnitWriter& writer) override { writer.Visit(value_); }
  void Accept(Construction::UnitBuilder& builder) override { builder.Visit(value_); }
  Construction::Traits& Traits() override { return traits_; }

  const Holder& Value() const { return value_; }
  Holder& Value() { return value_; }
  const TraitsHolder& OwnTraits() const { return traits_; }
  TraitsHolder& OwnTraits() { return traits_; }

 private:
  Holder value_;
  TraitsHolder traits_;
};

// The kind of `unit` when it is one of this module's in-memory units, else ValueKind::None: by its
// exact type, as ours.h has it.
ValueKind KindOfOurs(const View::Unit& unit);

namespace Detail {

// Out of line, so that a recursive action takes the stack of one kind on each level.
template <class Holder, class Action>
[[gnu::noinline]] void ActOn(Action& action, const View::Unit& unit) {
  action(static_cast<const Object<Holder>&>(unit));
}

}  // namespace Detail

// Calls `action` with `unit` as the in-memory unit that it is, and answers whether it is one. Each
// kind has a call of its own, out of line, so that a recursive action takes the stack of one kind
// on each level, and the calls are direct, so that they are predicted.
template <class Action>
bool VisitOurs(const View::Unit& unit, Action&& action) {
  const ValueKind kind = KindOfOurs(unit);
  [&]<class... Holder>(std::type_identity<std::tuple<Holder...>>) {
    (void)((kind == Holder::kKind && (Detail::ActOn<Holder>(action, unit), true)) || ...);
  }(std::type_identity<Holders>());
  return kind != ValueKind::None;
}

}  // namespace Por
