#pragma once

#include <cstdint>
#include <memory>

#include "core/common/non_copyable.h"
#include "enterprise/common/por/item_processor.h"
#include "enterprise/common/por/name.h"
#include "enterprise/common/por/value_kind.h"

// A unit is one node of a typed tree: a value of a fixed kind, and traits, which are named units
// that annotate it. It is seen through one of three layers, each derived from the one before:
//
//   View          reads;
//   Modification  also sets values and adds or removes array elements;
//   Construction  owns, and takes children by ownership.
//
// Units come from other modules too, so the order of the virtual operations is fixed, and nothing
// may be assumed about the class behind an interface. A callee takes an owned argument by emptying
// it. Nothing is synchronised: a tree that is being changed belongs to one thread. A processor may
// change the item that it is handed, but not the collection that is being enumerated. Items and
// value interfaces keep their address while their owner is unchanged.
//
// The value is reached by double dispatch alone; visitors.h and value_access.h make that short.
namespace Por {

// Receives a unit's value through the interface of its kind, in one of the three layers.
template <class Layer>
class UnitVisitor : Common::NonCopyable {
 public:
  template <class T>
  using Value = typename Layer::template Value<T>;

  virtual ~UnitVisitor() = default;

  virtual void Visit(typename Layer::Nil& value) = 0;
  virtual void Visit(Value<bool>& value) = 0;
  virtual void Visit(Value<std::uint8_t>& value) = 0;
  virtual void Visit(Value<std::int8_t>& value) = 0;
  virtual void Visit(Value<std::uint16_t>& value) = 0;
  virtual void Visit(Value<std::int16_t>& value) = 0;
  virtual void Visit(Value<std::uint32_t>& value) = 0;
  virtual void Visit(Value<std::int32_t>& value) = 0;
  virtual void Visit(Value<std::uint64_t>& value) = 0;
  virtual void Visit(Value<std::int64_t>& value) = 0;
  virtual void Visit(Value<double>& value) = 0;
  virtual void Visit(Value<Bytes>& value) = 0;
  virtual void Visit(Value<Common::Guid>& value) = 0;
  virtual void Visit(Value<Common::String>& value) = 0;
  virtual void Visit(Value<Common::Error>& value) = 0;
  virtual void Visit(typename Layer::Array& value) = 0;
  virtual void Visit(typename Layer::Composite& value) = 0;
};

namespace View {

class Unit;

class Property : Common::NonCopyable {
 public:
  virtual ~Property() = default;
  virtual const Por::Name& Name() const = 0;
  virtual const View::Unit& Unit() const = 0;
};

// Traits are added and removed whole, so the other layers have no twin of this.
class Trait : Common::NonCopyable {
 public:
  virtual ~Trait() = default;
  virtual const Por::Name& Name() const = 0;
  virtual const View::Unit& Unit() const = 0;
};

// Several traits may have one name.
class Traits : Common::NonCopyable {
 public:
  using ConstItem = const Trait;
  using Item = ConstItem;

  virtual ~Traits() = default;
  virtual void Enumerate(ItemProcessor<const Trait>& processor) const = 0;
  virtual void Enumerate(const Name& name, ItemProcessor<const Trait>& processor) const = 0;
};

class NilValue : Common::NonCopyable {
 public:
  static constexpr ValueKind kKind = ValueKind::Nil;

  virtual ~NilValue() = default;
};

// The value of every kind from Boolean to Error.
template <DataType T>
class Value : Common::NonCopyable {
 public:
  using Type = T;
  static constexpr ValueKind kKind = kKindOf<T>;

  virtual ~Value() = default;

  // A complex value stays valid while the unit lives unchanged.
  virtual Passed<T> Get() const = 0;
};

template <class T>
using ScalarValue = Value<T>;
template <class T>
using ComplexValue = Value<T>;

// Asking for an element that is not there throws Errors::OutOfRange, in every layer.
class ArrayValue : Common::NonCopyable {
 public:
  using ConstItem = const Unit;
  using Item = ConstItem;
  static constexpr ValueKind kKind = ValueKind::Array;

  virtual ~ArrayValue() = default;
  virtual bool Empty() const = 0;
  virtual std::uint64_t Size() const = 0;
  virtual void Front(ItemProcessor<const Unit>& processor) const = 0;
  virtual void Back(ItemProcessor<const Unit>& processor) const = 0;
  virtual void At(std::uint64_t index, ItemProcessor<const Unit>& processor) const = 0;
  virtual void Enumerate(ItemProcessor<const Unit>& processor) const = 0;
};

// No two properties have one name.
class CompositeValue : Common::NonCopyable {
 public:
  using ConstItem = const Property;
  using Item = ConstItem;
  static constexpr ValueKind kKind = ValueKind::Composite;

  virtual ~CompositeValue() = default;
  virtual void Enumerate(ItemProcessor<const Property>& processor) const = 0;
  // Answers whether the property exists, whatever the processor answers.
  virtual bool Find(const Name& name, ItemProcessor<const Property>& processor) const = 0;
  virtual ItemRange<const Property> Items() const = 0;
};

// The layer's value interfaces, for code that is written once for all layers.
struct Layer {
  using Nil = const NilValue;
  template <class T>
  using Value = const View::Value<T>;
  using Array = const ArrayValue;
  using Composite = const CompositeValue;
};

using UnitReader = UnitVisitor<Layer>;

class Unit : Common::NonCopyable {
 public:
  virtual ~Unit() = default;

  // Calls the one visit of this unit's kind.
  virtual void Accept(UnitReader& reader) const = 0;
  virtual const View::Traits& Traits() const = 0;
};

}  // namespace View

// Holds for the value interfaces that have Get(), in any layer.
template <class Interface>
concept DataValue = DataType<typename Interface::Type>;

namespace Modification {

class Unit;

class Property : public View::Property {
 public:
  using View::Property::Unit;
  virtual Modification::Unit& Unit() = 0;
};

class Traits : public View::Traits {};

class NilValue : public View::NilValue {};

template <DataType T>
class Value : public View::Value<T> {
 public:
  virtual void Set(Passed<T> value) = 0;
};

template <class T>
using ScalarValue = Value<T>;
template <class T>
using ComplexValue = Value<T>;

// Stores deep copies of the units that it is given. Popping an empty array does nothing.
class ArrayValue : public View::ArrayValue {
 public:
  using Item = Unit;
  using View::ArrayValue::At;
  using View::ArrayValue::Back;
  using View::ArrayValue::Enumerate;
  using View::ArrayValue::Front;

  virtual void Clear() = 0;
  // An index equal to the size appends.
  virtual void Insert(std::uint64_t index, const View::Unit& unit) = 0;
  virtual void Erase(std::uint64_t index) = 0;
  virtual void Front(ItemProcessor<Unit>& processor) = 0;
  virtual void Back(ItemProcessor<Unit>& processor) = 0;
  virtual void PushBack(const View::Unit& unit) = 0;
  virtual void PushFront(const View::Unit& unit) = 0;
  virtual void PopBack() = 0;
  virtual void PopFront() = 0;
  virtual void At(std::uint64_t index, ItemProcessor<Unit>& processor) = 0;
  virtual void Enumerate(ItemProcessor<Unit>& processor) = 0;
};

class CompositeValue : public View::CompositeValue {
 public:
  using Item = Property;
  using View::CompositeValue::Enumerate;
  using View::CompositeValue::Find;

  virtual void Enumerate(ItemProcessor<Property>& processor) = 0;
  virtual bool Find(const Name& name, ItemProcessor<Property>& processor) = 0;
};

struct Layer {
  using Nil = NilValue;
  template <class T>
  using Value = Modification::Value<T>;
  using Array = ArrayValue;
  using Composite = CompositeValue;
};

using UnitWriter = UnitVisitor<Layer>;

class Unit : public View::Unit {
 public:
  using View::Unit::Accept;
  virtual void Accept(UnitWriter& writer) = 0;
};

}  // namespace Modification

namespace Construction {

class Unit;
class Property;

}  // namespace Construction

using UnitPtr = std::unique_ptr<Construction::Unit>;
using PropertyPtr = std::unique_ptr<Construction::Property>;
using TraitPtr = std::unique_ptr<View::Trait>;

// Handing over a null unit, property or trait throws Errors::NullUnit.
namespace Construction {

class Traits : public Modification::Traits {
 public:
  virtual void Add(TraitPtr&& trait) = 0;
  // Removes every trait of that name, and answers how many there were.
  virtual std::uint32_t Remove(const Name& name) = 0;
};

class NilValue : public Modification::NilValue {};

template <DataType T>
class Value : public Modification::Value<T> {};

template <class T>
using ScalarValue = Value<T>;
template <class T>
using ComplexValue = Value<T>;

class ArrayValue : public Modification::ArrayValue {
 public:
  using Item = Unit;
  using Modification::ArrayValue::At;
  using Modification::ArrayValue::Back;
  using Modification::ArrayValue::Enumerate;
  using Modification::ArrayValue::Front;
  using Modification::ArrayValue::Insert;
  using Modification::ArrayValue::PushBack;
  using Modification::ArrayValue::PushFront;

  // On failure the unit stays with the caller.
  virtual void Insert(std::uint64_t index, UnitPtr&& unit) = 0;
  virtual void Front(ItemProcessor<Unit>& processor) = 0;
  virtual void Back(ItemProcessor<Unit>& processor) = 0;
  virtual void PushBack(UnitPtr&& unit) = 0;
  virtual void PushFront(UnitPtr&& unit) = 0;
  virtual void At(std::uint64_t index, ItemProcessor<Unit>& processor) = 0;
  virtual void Enumerate(ItemProcessor<Unit>& processor) = 0;
};

class CompositeValue : public Modification::CompositeValue {
 public:
  using Item = Property;
  using Modification::CompositeValue::Enumerate;
  using Modification::CompositeValue::Find;
  using Modification::CompositeValue::Items;

  virtual void Enumerate(ItemProcessor<Property>& processor) = 0;
  virtual bool Find(const Name& name, ItemProcessor<Property>& processor) = 0;
  // Replaces the property of the same name, or adds this one.
  virtual void Set(PropertyPtr&& property) = 0;
  virtual void Remove(const Name& name) = 0;
  virtual ItemRange<Property> Items() = 0;
};

struct Layer {
  using Nil = NilValue;
  template <class T>
  using Value = Construction::Value<T>;
  using Array = ArrayValue;
  using Composite = CompositeValue;
};

using UnitBuilder = UnitVisitor<Layer>;

// Owns its value, its traits and through them its whole subtree.
class Unit : public Modification::Unit {
 public:
  using Modification::Unit::Accept;
  using Modification::Unit::Traits;

  virtual void Accept(UnitBuilder& builder) = 0;
  virtual Construction::Traits& Traits() = 0;
};

class Property : public Modification::Property {
 public:
  using Modification::Property::Unit;
  Construction::Unit& Unit() override = 0;
};

}  // namespace Construction
}  // namespace Por
