/*
 * Answers questions about a unit's kind, traits and properties, and changes its traits and
 * properties, by sending small processors and visitors into it. A trait processor collects its
 * result while the traits are enumerated, and what it returns tells whether to stop. Access by
 * property name goes through a composite visitor, so a unit of another kind throws before anything
 * is looked up or changed. What the lookups return points into the unit and holds only while the
 * item stays there.
 */
#include "enterprise/common/por/utils.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/common/format_message.h"
#include "core/common/messages.h"
#include "enterprise/common/por/copy.h"
#include "enterprise/common/por/equal.h"
#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/unit_depth.h"
#include "enterprise/common/por/value_access.h"
#include "enterprise/common/por/visitors.h"

namespace Por::Util {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/por/utils"};

// Indexed by the code of the kind, so the names must keep the order of ValueKind. The assertion
// below catches a missing or surplus name, but not two that are swapped.
constexpr std::array kKindNames{u"nil",   u"boolean", u"byte",  u"sbyte",  u"word",     u"sword",
                                u"dword", u"sdword",  u"qword", u"sqword", u"double",   u"blob",
                                u"guid",  u"string",  u"error", u"array",  u"composite"};
static_assert(kKindNames.size() == static_cast<std::size_t>(ValueKind::None));

ModuleError NameError(Common::ErrorCode code, Common::MessageRef message, const Name& name,
                      Common::LineTag location) {
  return {code, Common::FormatMessageOneArg(message, name.Text()), location};
}

using HasTraitProcessor = ItemResolver<const View::Trait>;
using ConstPropertyResolver = ItemResolver<const View::Property>;
using PropertyResolver = ItemResolver<Construction::Property>;

// Several traits may share the name, so this goes on until one has an equal value. Returning true
// then ends the enumeration; without that, a later trait with another value would set `found` back
// to false.
struct HasTraitWithValueProcessor final : ItemProcessor<const View::Trait> {
  explicit HasTraitWithValueProcessor(const View::Unit& value) : value(value) {}

  bool Process(const View::Trait& trait) override {
    return found = ValuesEqual(trait.Unit(), value);
  }

  const View::Unit& value;
  bool found = false;
};

// Returns false even after a hit, so that the enumeration goes on and a second trait of the same
// name is noticed and throws.
struct UniqueTraitProcessor final : ItemProcessor<const View::Trait> {
  bool Process(const View::Trait& trait) override {
    if (unit) {
      throw NameError(Errors::TraitNotUnique, Messages::TraitNotUnique, trait.Name(),
                      kSource.At("Process", 117));
    }
    unit = &trait.Unit();
    return false;
  }

  const View::Unit* unit = nullptr;
};

// Looks at the target anew for each trait, so it also sees what it has just added: of two source
// traits with the same name and the value 5, only the first is copied. Since HasTraitWithValue()
// ignores the traits of the values, a source trait that differs from one of the target only in
// those is not copied either.
struct SourceTraitsApplier final : ItemProcessor<const View::Trait> {
  SourceTraitsApplier(Construction::Unit& target, Construction::UnitFactory& factory)
      : target(target), factory(factory) {}

  bool Process(const View::Trait& trait) override {
    if (!HasTraitWithValue(target, trait.Name(), trait.Unit())) {
      AddTrait(target, trait.Name(), CopyUnit(trait.Unit(), factory), factory);
    }
    return false;
  }

  Construction::Unit& target;
  Construction::UnitFactory& factory;
};

// One reader for constant and changeable units: the visitor base, the composite type and the
// resolver have to agree on which. `name` is only referred to, so it must outlive the visit. When
// nothing is found, the resolver's result stays null.
template <class Visitor, class Composite, class Resolver>
struct PropertyReader final : Visitor {
  explicit PropertyReader(const Name& name) : name(name) {}

  void Visit(Composite& composite) override { composite.Find(name, resolver); }

  const Name& name;
  Resolver resolver;
};

using ConstCompositeReader =
    PropertyReader<View::CompositeVisitor, const View::CompositeValue, ConstPropertyResolver>;
using CompositeReader =
    PropertyReader<Construction::CompositeVisitor, Construction::CompositeValue, PropertyResolver>;

// Good for one visit, because Visit() moves the property out into the composite. If the unit is no
// composite, the property is still here when the exception leaves and goes away with the visitor.
struct AddPropertyVisitor final : Construction::CompositeVisitor {
  explicit AddPropertyVisitor(PropertyPtr property) : property(std::move(property)) {}

  void Visit(Construction::CompositeValue& composite) override {
    composite.Set(std::move(property));
  }

  PropertyPtr property;
};

struct DeletePropertyByName final : Construction::CompositeVisitor {
  explicit DeletePropertyByName(const Name& name) : name(name) {}

  void Visit(Construction::CompositeValue& composite) override { composite.Remove(name); }

  const Name& name;
};

}  // namespace

bool IsSameKind(const View::Unit& a, const View::Unit& b) {
  return GetValueKind(a) == GetValueKind(b);
}

bool IsArray(const View::Unit& unit) { return GetValueKind(unit) == ValueKind::Array; }

bool IsComposite(const View::Unit& unit) { return GetValueKind(unit) == ValueKind::Composite; }

bool IsSearchableArray(const View::Unit& unit) {
  return IsArray(unit) && HasTrait(unit, "Searchable");
}

// The range check keeps the index inside the table: ValueKind::None has the code 17, one past the
// last name, and so gives "17".
Common::String KindName(ValueKind kind) {
  const auto code = static_cast<std::uint32_t>(kind);
  return code < kKindNames.size() ? kKindNames[code] : Common::DecimalText(code);
}

bool HasTraits(const View::Unit& unit) {
  HasTraitProcessor processor;
  unit.Traits().Enumerate(processor);
  return processor.Result() != nullptr;
}

bool HasTrait(const View::Unit& unit, const Name& name) {
  HasTraitProcessor processor;
  unit.Traits().Enumerate(name, processor);
  return processor.Result() != nullptr;
}

bool HasTraitWithValue(const View::Unit& unit, const Name& name, const View::Unit& value) {
  HasTraitWithValueProcessor processor(value);
  unit.Traits().Enumerate(name, processor);
  return processor.found;
}

// A second trait of the name throws during the enumeration, so past it only the case of none at
// all is left to check.
const View::Unit& GetUniqueTraitByName(const View::Unit& unit, const Name& name) {
  UniqueTraitProcessor processor;
  unit.Traits().Enumerate(name, processor);
  if (!processor.unit) {
    throw NameError(Errors::TraitNotFound, Messages::TraitNotFound, name,
                    kSource.At("GetUniqueTraitByName", 845));
  }
  return *processor.unit;
}

void AddTrait(Construction::Unit& unit, const Name& name, UnitPtr value,
              Construction::UnitFactory& factory) {
  unit.Traits().Add(factory.CreateTrait(name, std::move(value)));
}

void AddNilTrait(Construction::Unit& unit, const Name& name, Construction::UnitFactory& factory) {
  AddTrait(unit, name, factory.CreateNil(), factory);
}

void RemoveTraits(Construction::Unit& unit, const Name& name) { unit.Traits().Remove(name); }

// Goes over the source twice: first to check the depth of its traits' units, counted from level 1
// because they lie one below `source`, then to add the missing ones.
void ApplySourceTraits(const View::Unit& source, Construction::Unit& target,
                       Construction::UnitFactory& factory) {
  // So that no copy fails once some traits are on.
  ForEach(source.Traits(), [](const View::Trait& trait) { EnsureWithinDepth(trait.Unit(), 1); });
  SourceTraitsApplier applier(target, factory);
  source.Traits().Enumerate(applier);
}

const View::Property* FindProperty(const View::CompositeValue& composite, const Name& name) {
  ConstPropertyResolver resolver;
  composite.Find(name, resolver);
  return resolver.Result();
}

const View::Property* FindProperty(const View::Unit& unit, const Name& name) {
  ConstCompositeReader reader(name);
  unit.Accept(reader);
  return reader.resolver.Result();
}

Construction::Property* FindProperty(Construction::Unit& unit, const Name& name) {
  CompositeReader reader(name);
  unit.Accept(reader);
  return reader.resolver.Result();
}

// `name` serves the error message only; it is not compared with the property's own.
const View::Property& CheckPropertyValidity(const View::Property* property, const Name& name) {
  if (!property) {
    throw NameError(Errors::PropertyNotFound, Messages::PropertyNotFound, name,
                    kSource.At("CheckPropertyValidity", __LINE__));
  }
  return *property;
}

// A unit that is no composite throws a type mismatch from FindProperty() already, so the
// property-not-found error means a composite that lacks the name.
const View::Property& GetProperty(const View::Unit& unit, const Name& name) {
  return CheckPropertyValidity(FindProperty(unit, name), name);
}

void AddProperty(Construction::Unit& unit, PropertyPtr property) {
  AddPropertyVisitor visitor(std::move(property));
  unit.Accept(visitor);
}

void AddProperty(Construction::Unit& unit, const Name& name, UnitPtr value,
                 Construction::UnitFactory& factory) {
  AddProperty(unit, factory.CreateProperty(name, std::move(value)));
}

void DeleteProperty(Construction::Unit& unit, const Name& name) {
  DeletePropertyByName visitor(name);
  unit.Accept(visitor);
}

}  // namespace Por::Util
