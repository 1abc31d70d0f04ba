#include "enterprise/dto/keys.h"

#include <utility>

#include "enterprise/common/por/const_data_accessor.h"
#include "enterprise/common/por/serialize/shape.h"
#include "enterprise/common/por/sieve_traits.h"
#include "enterprise/common/por/unit_path.h"
#include "enterprise/common/por/utils.h"

namespace DataContracts::Detail {

bool HasKey(const Por::BaseObject& object, const Por::Name& key) {
  return Por::BaseObject::IsValuePresent(Por::ConstDataAccessor(&object.Branch()).Child(key));
}

Por::Construction::Unit* OpenKey(const Por::BaseObject& object, const Por::Name& key) {
  Por::Construction::Unit& branch = object.Branch();
  Por::UnmarkNil(branch, key);
  Por::Construction::Property* const property = Por::Util::FindProperty(branch, key);
  return property ? &property->Unit() : nullptr;
}

Por::Construction::Unit* OpenKeyToRead(const Por::BaseObject& object, const Por::Name& key) {
  Por::Construction::Unit* const unit = OpenKey(object, key);
  // Each throws when its part of the state is missing.
  object.Factory();
  object.Root();
  if (!unit) object.Handler().PropertyNotFound(key);
  return unit;
}

void ReplaceKey(const Por::BaseObject& object, const Por::Name& key, Por::UnitPtr unit) {
  Por::Construction::Unit& branch = object.Branch();
  if (const auto* const old = Por::ResolveUnitPath(Por::MakePropertyPath(key), &branch)) {
    // These two describe the old value, not the property.
    const Por::View::ExcludeTraitUnit not_empty(*old, Por::Serialization::kIsEmptyTrait);
    const Por::View::ExcludeTraitUnit unmarked(not_empty, Serialization::Category::kPtrMark);
    Por::Util::ApplySourceTraits(unmarked, *unit, object.Factory());
  }
  Por::Util::AddProperty(branch, key, std::move(unit), object.Factory());
}

}  // namespace DataContracts::Detail
