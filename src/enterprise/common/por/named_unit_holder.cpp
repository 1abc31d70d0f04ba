#include "enterprise/common/por/named_unit_holder.h"

#include <utility>

#include "core/common/messages.h"
#include "enterprise/common/por/errors.h"

namespace Por {
namespace {

constexpr Common::SourceFile kTraitSource{"enterprise/common/por/trait_holder"};
constexpr Common::SourceFile kPropertySource{"enterprise/common/por/property_holder"};

}  // namespace

TraitHolder::TraitHolder(const Por::Name& name, UnitPtr&& unit)
    : name_(name), unit_(std::move(unit)) {
  if (!unit_) {
    throw ModuleError(Errors::NullUnit, Messages::NullUnit, kTraitSource.At("TraitHolder", 37));
  }
}

PropertyHolder::PropertyHolder(const Por::Name& name, UnitPtr&& unit)
    : name_(name), unit_(std::move(unit)) {
  if (!unit_) {
    throw ModuleError(Errors::NullUnit, Messages::NullUnit,
                      kPropertySource.At("PropertyHolder", 36));
  }
}

}  // namespace Por
