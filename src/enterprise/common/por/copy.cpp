#include "enterprise/common/por/copy.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/common/messages.h"
#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/named_unit_holder.h"
#include "enterprise/common/por/object.h"
#include "enterprise/common/por/unit_depth.h"
#include "enterprise/common/por/unit_hash.h"
#include "enterprise/common/por/utils.h"
#include "enterprise/common/por/visitors.h"

namespace Por::Util {
namespace {

using Construction::UnitFactory;

constexpr Common::SourceFile kSource{"enterprise/common/por/copy"};

// Another module's factory may make none, and another module's unit may visit nothing.
template <class Pointer>
Pointer& Created(Pointer& made) {
  if (!made) {
    throw ModuleError(Errors::NullUnit, Messages::NullUnit, kSource.At("CopyUnit", __LINE__));
  }
  return made;
}

// The copy through the interfaces, for a factory of another module.

// `depth` is the level of the unit above the one copied.
UnitPtr Copy(const View::Unit& source, UnitFactory& factory, std::size_t& depth);

struct ArrayValueFitter {
  void operator()(const View::Unit& element) const {
    target.PushBack(Copy(element, factory, depth));
  }

  Construction::ArrayValue& target;
  UnitFactory& factory;
  std::size_t& depth;
};

struct CompositeValueFitter {
  void operator()(const View::Property& property) const {
    target.Set(factory.CreateProperty(property.Name(), Copy(property.Unit(), factory, depth)));
  }

  Construction::CompositeValue& target;
  UnitFactory& factory;
  std::size_t& depth;
};

struct TraitsFitter {
  void operator()(const View::Trait& trait) const {
    AddTrait(target, trait.Name(), Copy(trait.Unit(), factory, depth), factory);
  }

  Construction::Unit& target;
  UnitFactory& factory;
  std::size_t& depth;
};

// Opens a new array or composite, and fills it from `source`.
template <class Source, class Target, class Fitter>
struct ValueAccessor final : Por::Detail::KindVisitor<Construction::Layer, Target> {
  ValueAccessor(const Source& source, UnitFactory& factory, std::size_t& depth)
      : source(source), factory(factory), depth(depth) {}

  void Visit(Target& target) override { ForEach(source, Fitter{target, factory, depth}); }

  const Source& source;
  UnitFactory& factory;
  std::size_t& depth;
};

using ArrayValueAccessor =
    ValueAccessor<View::ArrayValue, Construction::ArrayValue, ArrayValueFitter>;
using CompositeValueAccessor =
    ValueAccessor<View::CompositeValue, Construction::CompositeValue, CompositeValueFitter>;

struct UnitValueCopier {
  void operator()(const View::NilValue&) { copy = factory.CreateNil(); }
  void operator()(const DataValue auto& value) { copy = factory.Create(value.Get()); }

  void operator()(const View::ArrayValue& array) {
    copy = factory.CreateArray();
    ArrayValueAccessor accessor(array, factory, depth);
    Created(copy)->Accept(accessor);
  }

  void operator()(const View::CompositeValue& composite) {
    copy = factory.CreateComposite();
    CompositeValueAccessor accessor(composite, factory, depth);
    Created(copy)->Accept(accessor);
  }

  UnitFactory& factory;
  UnitPtr& copy;
  std::size_t& depth;
};

UnitPtr Copy(const View::Unit& source, UnitFactory& factory, std::size_t& depth) {
  const DepthGuard level(depth, kSource, "CopyUnit", __LINE__);
  UnitPtr copy;
  View::Visit(source, UnitValueCopier{factory, copy, depth});
  ForEach(source.Traits(), TraitsFitter{*Created(copy), factory, depth});
  return copy;
}

// The copy into in-memory units, for the in-memory factory. What it makes to hold a new unit: the
// unit alone, or a property or trait with the unit inside.

template <class Pointer, class Holder>
struct Making {
  Pointer made;
  Object<Holder>& unit;  // Inside `made`, to fill.
};

struct AsUnit {
  using Made = UnitPtr;

  template <class Holder>
  Making<UnitPtr, Holder> Make(const auto&... value) const {
    auto made = std::make_unique<Object<Holder>>(value...);
    Object<Holder>& unit = *made;
    return {std::move(made), unit};
  }
};

struct AsProperty {
  using Made = PropertyPtr;

  template <class Holder>
  Making<PropertyPtr, Holder> Make(const auto&... value) const {
    auto made = std::make_unique<PropertyObject<Holder>>(name, value...);
    Object<Holder>& unit = made->Held();
    return {std::move(made), unit};
  }

  const Name& name;
};

// A copy of one of our traits keeps the hashes that its source knows.
struct AsTrait {
  using Made = TraitPtr;

  template <class Holder>
  Making<TraitPtr, Holder> Make(const auto&... value) const {
    NewTrait<Holder> trait(name, value...);
    if (source) KeepHashes(*source, *trait.made);
    return {std::move(trait.made), trait.unit};
  }

  const Name& name;
  const View::Trait* source = nullptr;
};

// Of two properties with one name, the later stays, as Set would leave it. Out of line, as is the
// next, so that a deep copy does not carry its stack on every level.
[[gnu::noinline]] void AppendInOrder(CompositeValueHolder& target,
                                     std::vector<PropertyPtr>& properties) {
  std::ranges::stable_sort(properties, std::less(), &Construction::Property::Name);
  for (auto property = properties.begin(); property != properties.end(); ++property) {
    const auto next = property + 1;
    if (next == properties.end() || (*next)->Name() != (*property)->Name()) {
      target.Append(std::move(*property));
    }
  }
}

// Namesakes that no order separates keep the order they came in, so that a copy writes what its
// source writes.
[[gnu::noinline]] void AddInOrder(TraitsHolder& target, std::vector<TraitPtr>& traits) {
  target.Merge(std::move(traits), TraitsHolder::Apart::AsTheyCame);
}

// A unit of ours is copied by its exact type: its children are read straight from its holders and
// appended as they come, since they are in order already. A unit of another module, met anywhere in
// the tree, is read through its interfaces, and its properties and traits are put in order.
class InMemoryCopy {
 public:
  explicit InMemoryCopy(std::size_t& depth) : depth_(depth) {}

  template <class Shape>
  typename Shape::Made Copy(const View::Unit& source, const Shape& shape) {
    const DepthGuard level(depth_, kSource, "CopyUnit", __LINE__);
    typename Shape::Made copy;
    if (!VisitOurs(source, [&](const auto& ours) { copy = CopyOurs(ours, shape); })) {
      View::Visit(source, [&](const auto& value) { copy = CopyOther(source, value, shape); });
    }
    return std::move(Created(copy));
  }

 private:
  template <class Holder, class Shape>
  auto CopyOurs(const Object<Holder>& source, const Shape& shape) {
    auto [made, target] = Make<Holder>(shape, source.Value());
    Fill(target.Value(), source.Value());
    for (const TraitPtr& trait : source.OwnTraits().All()) {
      target.OwnTraits().Append(Copy(trait->Unit(), AsTrait{trait->Name(), trait.get()}));
    }
    return std::move(made);
  }

  template <class Value, class Shape>
  auto CopyOther(const View::Unit& source, const Value& value, const Shape& shape) {
    using Holder = HolderOf<Value::kKind>;
    auto [made, target] = Make<Holder>(shape, value);
    Fill(target.Value(), value);
    AddTraits(target.OwnTraits(), source.Traits());
    return std::move(made);
  }

  template <class Holder, class Shape, class Value>
  static auto Make(const Shape& shape, const Value& value) {
    if constexpr (DataValue<Value>) {
      return shape.template Make<Holder>(value.Get());
    } else {
      return shape.template Make<Holder>();
    }
  }

  void Fill(auto& /*target*/, const auto& /*source without children*/) {}

  void Fill(ArrayValueHolder& target, const ArrayValueHolder& source) {
    target.Reserve(source.Size());
    for (const UnitPtr& element : source.Elements()) target.PushBack(Copy(*element, AsUnit()));
  }

  // Another module's array may claim any size, so it grows as its elements come.
  void Fill(ArrayValueHolder& target, const View::ArrayValue& source) {
    ForEach(source, [&](const View::Unit& element) { target.PushBack(Copy(element, AsUnit())); });
  }

  void Fill(CompositeValueHolder& target, const CompositeValueHolder& source) {
    for (const PropertyPtr& property : source.All()) {
      target.Append(Copy(property->Unit(), AsProperty{property->Name()}));
    }
  }

  // Another module's properties and traits may come in any order, so they are gathered and put in
  // order once.
  void Fill(CompositeValueHolder& target, const View::CompositeValue& source) {
    Gatherer<View::Property, AsProperty> properties(*this);
    source.Enumerate(properties);
    AppendInOrder(target, properties.copies);
  }

  void AddTraits(TraitsHolder& target, const View::Traits& source) {
    Gatherer<View::Trait, AsTrait> traits(*this);
    source.Enumerate(traits);
    AddInOrder(target, traits.copies);
  }

  // Copies each property or trait that it is handed. Called straight from an enumeration, it keeps
  // the stack of each level of a deep copy small.
  template <class Item, class Shape>
  struct Gatherer final : ItemProcessor<const Item> {
    explicit Gatherer(InMemoryCopy& copy) : copy(copy) {}

    bool Process(const Item& item) override {
      copies.push_back(copy.Copy(item.Unit(), Shape{item.Name()}));
      return false;
    }

    InMemoryCopy& copy;
    std::vector<typename Shape::Made> copies;
  };

  std::size_t& depth_;
};

}  // namespace

UnitPtr CopyUnit(const View::Unit& source, UnitFactory& factory) {
  std::size_t depth = 0;
  if (Construction::IsInMemory(factory)) return InMemoryCopy(depth).Copy(source, AsUnit());
  return Copy(source, factory, depth);
}

}  // namespace Por::Util
