#include "enterprise/common/por/copy.h"

#include <cstddef>

#include "core/common/messages.h"
#include "enterprise/common/por/array_value_holder.h"
#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/unit_depth.h"
#include "enterprise/common/por/utils.h"
#include "enterprise/common/por/visitors.h"

namespace Por::Util {
namespace {

using Construction::UnitFactory;

constexpr Common::SourceFile kSource{"enterprise/common/por/copy"};

// The factory may be another module's.
Construction::Unit& Created(const UnitPtr& unit) {
  if (!unit) {
    throw ModuleError(Errors::NullUnit, Messages::NullUnit, kSource.At("CopyUnit", __LINE__));
  }
  return *unit;
}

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

// Sizes a new array of ours ahead, which spares it growing element by element.
void Reserve(Construction::ArrayValue& target, const View::ArrayValue& source) {
  ReserveElements(target, source);
}
void Reserve(Construction::CompositeValue&, const View::CompositeValue&) {}

// Opens a new array or composite, and fills it from `source`.
template <class Source, class Target, class Fitter>
struct ValueAccessor final : Por::Detail::KindVisitor<Construction::Layer, Target> {
  ValueAccessor(const Source& source, UnitFactory& factory, std::size_t& depth)
      : source(source), factory(factory), depth(depth) {}

  void Visit(Target& target) override {
    Reserve(target, source);
    ForEach(source, Fitter{target, factory, depth});
  }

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
    Created(copy).Accept(accessor);
  }

  void operator()(const View::CompositeValue& composite) {
    copy = factory.CreateComposite();
    CompositeValueAccessor accessor(composite, factory, depth);
    Created(copy).Accept(accessor);
  }

  UnitFactory& factory;
  UnitPtr& copy;
  std::size_t& depth;
};

UnitPtr Copy(const View::Unit& source, UnitFactory& factory, std::size_t& depth) {
  const DepthGuard level(depth, kSource, "CopyUnit", __LINE__);
  UnitPtr copy;
  View::Visit(source, UnitValueCopier{factory, copy, depth});
  ForEach(source.Traits(), TraitsFitter{Created(copy), factory, depth});
  return copy;
}

}  // namespace

UnitPtr CopyUnit(const View::Unit& source, UnitFactory& factory) {
  std::size_t depth = 0;
  return Copy(source, factory, depth);
}

}  // namespace Por::Util
