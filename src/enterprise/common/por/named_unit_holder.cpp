#include "enterprise/common/por/named_unit_holder.h"

#include <utility>

#include "core/common/messages.h"
#include "enterprise/common/por/errors.h"

namespace Por {
namespace {

constexpr Common::SourceFile kTraitSource{"enterprise/common/por/trait_holder"};
constexpr Common::SourceFile kPropertySource{"enterprise/common/por/property_holder"};

// The unit goes last: when the holder lies in the unit's block, the unit frees both.
template <class Holder>
void DeleteHolder(Holder* holder, UnitPtr& held, bool in_room) {
  UnitPtr unit = std::move(held);
  holder->~Holder();
  if (!in_room) ::operator delete(holder);
}

}  // namespace

TraitHolder::TraitHolder(const Por::Name& name, UnitPtr&& unit)
    : name_(name), unit_(std::move(unit)) {
  if (!unit_) {
    throw ModuleError(Errors::NullUnit, Messages::NullUnit, kTraitSource.At("TraitHolder", 37));
  }
}

TraitPtr TraitHolder::MakeInRoom(void* room, const Por::Name& name, UnitPtr&& unit) {
  auto* const trait = new (room) TraitHolder(name, std::move(unit));
  trait->in_room_ = true;
  return TraitPtr(trait);
}

void TraitHolder::operator delete(TraitHolder* holder, std::destroying_delete_t) {
  DeleteHolder(holder, holder->unit_, holder->in_room_);
}

PropertyHolder::PropertyHolder(const Por::Name& name, UnitPtr&& unit)
    : name_(name), unit_(std::move(unit)) {
  if (!unit_) {
    throw ModuleError(Errors::NullUnit, Messages::NullUnit,
                      kPropertySource.At("PropertyHolder", 36));
  }
}

PropertyPtr PropertyHolder::MakeInRoom(void* room, const Por::Name& name, UnitPtr&& unit) {
  auto* const property = new (room) PropertyHolder(name, std::move(unit));
  property->in_room_ = true;
  return PropertyPtr(property);
}

void PropertyHolder::operator delete(PropertyHolder* holder, std::destroying_delete_t) {
  DeleteHolder(holder, holder->unit_, holder->in_room_);
}

}  // namespace Por
