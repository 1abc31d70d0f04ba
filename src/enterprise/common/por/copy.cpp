#include "enterprise/common/por/copy.h"

#include "core/common/messages.h"
#include "enterprise/common/por/errors.h"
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

struct ArrayValueFitter {
  void operator()(const View::Unit& element) const { target.PushBack(CopyUnit(element, factory)); }

  Construction::ArrayValue& target;
  UnitFactory& factory;
};

struct CompositeValueFitter {
  void operator()(const View::Property& property) const {
    target.Set(factory.CreateProperty(property.Name(), CopyUnit(property.Unit(), factory)));
  }

  Construction::CompositeValue& target;
  UnitFactory& factory;
};

struct TraitsFitter {
  void operator()(const View::Trait& trait) const {
    AddTrait(target, trait.Name(), CopyUnit(trait.Unit(), factory), factory);
  }

  Construction::Unit& target;
  UnitFactory& factory;
};

// Opens a new array or composite, and fills it from `source`.
template <class Source, class Target, class Fitter>
struct ValueAccessor final : Por::Detail::KindVisitor<Construction::Layer, Target> {
  ValueAccessor(const Source& source, UnitFactory& factory) : source(source), factory(factory) {}

  void Visit(Target& target) override { ForEach(source, Fitter{target, factory}); }

  const Source& source;
  UnitFactory& factory;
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
    ArrayValueAccessor accessor(array, factory);
    Created(copy).Accept(accessor);
  }

  void operator()(const View::CompositeValue& composite) {
    copy = factory.CreateComposite();
    CompositeValueAccessor accessor(composite, factory);
    Created(copy).Accept(accessor);
  }

  UnitFactory& factory;
  UnitPtr& copy;
};

}  // namespace

UnitPtr CopyUnit(const View::Unit& source, UnitFactory& factory) {
  UnitPtr copy;
  View::Visit(source, UnitValueCopier{factory, copy});
  ForEach(source.Traits(), TraitsFitter{Created(copy), factory});
  return copy;
}

}  // namespace Por::Util
