/*
 * Builds holders that pair a copied name with an owned unit, and finds the hashes that a trait
 * keeps. The constructors refuse a null unit, so the accessors can dereference it without a check.
 * The hash lookup goes by exact type, through a table filled on the first call.
 */
#include "enterprise/common/por/named_unit_holder.h"

#include <tuple>
#include <type_traits>
#include <utility>

#include "core/common/messages.h"
#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/ours.h"

namespace Por {
namespace {

constexpr Common::SourceFile kTraitSource{"enterprise/common/por/trait_holder"};
constexpr Common::SourceFile kPropertySource{"enterprise/common/por/property_holder"};

}  // namespace

// A builder and a copy ask for each trait that they order, so the seventeen types are found in
// about one probe.
const Detail::KnownHash* KnownHashOf(const View::Trait& trait) {
  using Finder = const Detail::KnownHash* (*)(const View::Trait&);
  static const Detail::ExactTypes<Finder> kTypes = [] {
    Detail::ExactTypes<Finder> types(
        [](const View::Trait&) -> const Detail::KnownHash* { return nullptr; });
    [&]<class... Holder>(std::type_identity<std::tuple<Holder...>>) {
      (types.Insert<TraitObject<Holder>>([](const View::Trait& ours) -> const Detail::KnownHash* {
        // KnownHash is a base beside View::Trait, not above it, so the trait must first be cast
        // down to its exact type before it converts to its hashes.
        return &static_cast<const TraitObject<Holder>&>(ours);
      }),
       ...);
    }(std::type_identity<Holders>());
    return types;
  }();
  return kTypes.Find(trait)(trait);
}

TraitHolder::TraitHolder(const Por::Name& name, UnitPtr&& unit)
    : name_(name), unit_(std::move(unit)) {
  // Tests the member, because `unit` has been moved from by now.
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
