#pragma once

#include "core/common/text.h"
#include "enterprise/common/por/unit.h"
#include "enterprise/common/por/unit_factory.h"

// Everyday questions and changes, without a visitor each time. A check that fails has changed
// nothing.
namespace Por::Util {

// Kinds.

bool IsSameKind(const View::Unit& a, const View::Unit& b);
bool IsArray(const View::Unit& unit);
bool IsComposite(const View::Unit& unit);
// An array with the trait "Searchable".
bool IsSearchableArray(const View::Unit& unit);

// The name that messages show; the decimal code for what is no kind.
Common::String KindName(ValueKind kind);

// Traits.

bool HasTraits(const View::Unit& unit);
bool HasTrait(const View::Unit& unit, const Name& name);
// The traits of `value` and of the trait's own unit are not compared.
bool HasTraitWithValue(const View::Unit& unit, const Name& name, const View::Unit& value);

// Throws Errors::TraitNotFound or Errors::TraitNotUnique.
const View::Unit& GetUniqueTraitByName(const View::Unit& unit, const Name& name);

void AddTrait(Construction::Unit& unit, const Name& name, UnitPtr value,
              Construction::UnitFactory& factory);
void AddNilTrait(Construction::Unit& unit, const Name& name, Construction::UnitFactory& factory);
void RemoveTraits(Construction::Unit& unit, const Name& name);

// Copies each trait of `source` that `target` does not have yet with an equal value. A source
// deeper than kMaxUnitDepth through its traits throws Errors::TypeMismatch and copies none.
void ApplySourceTraits(const View::Unit& source, Construction::Unit& target,
                       Construction::UnitFactory& factory);

// Properties. A unit that is no composite throws Errors::TypeMismatch.

// Null when there is none.
const View::Property* FindProperty(const View::CompositeValue& composite, const Name& name);
const View::Property* FindProperty(const View::Unit& unit, const Name& name);
Construction::Property* FindProperty(Construction::Unit& unit, const Name& name);

// Throw Errors::PropertyNotFound in place of null.
const View::Property& CheckPropertyValidity(const View::Property* property, const Name& name);
const View::Property& GetProperty(const View::Unit& unit, const Name& name);

// Replace a property of the same name.
void AddProperty(Construction::Unit& unit, PropertyPtr property);
void AddProperty(Construction::Unit& unit, const Name& name, UnitPtr value,
                 Construction::UnitFactory& factory);

// A missing property is no error.
void DeleteProperty(Construction::Unit& unit, const Name& name);

}  // namespace Por::Util
