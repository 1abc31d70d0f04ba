#pragma once

#include "enterprise/common/por/traits_holder.h"
#include "enterprise/common/por/unit.h"

// The in-memory unit, and the holders of the values that have no children. Only the in-memory
// factory names these classes; everything else works through the interfaces.
namespace Por {

class NilValueHolder final : public Construction::NilValue {};

// An error that is set shares its chain with the argument.
template <DataType T>
class ValueHolder final : public Construction::Value<T> {
 public:
  explicit ValueHolder(Passed<T> value) : value_(value) {}

  Passed<T> Get() const override { return value_; }
  void Set(Passed<T> value) override { value_ = value; }

 private:
  T value_;
};

template <class T>
using ScalarValueHolder = ValueHolder<T>;
template <class T>
using ComplexValueHolder = ValueHolder<T>;

// The holder is the unit's value interface in all three layers. `Base` is the unit interface, or a
// class of the factory's between the two.
template <class Holder, class Base = Construction::Unit>
class Object final : public Base {
 public:
  explicit Object(const auto&... value) : value_(value...) {}

  void Accept(View::UnitReader& reader) const override { reader.Visit(value_); }
  const View::Traits& Traits() const override { return traits_; }
  void Accept(Modification::UnitWriter& writer) override { writer.Visit(value_); }
  void Accept(Construction::UnitBuilder& builder) override { builder.Visit(value_); }
  Construction::Traits& Traits() override { return traits_; }

 private:
  Holder value_;
  TraitsHolder traits_;
};

}  // namespace Por
