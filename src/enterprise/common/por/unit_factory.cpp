#include "enterprise/common/por/unit_factory.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <mutex>
#include <new>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "core/common/error_blob.h"
#include "core/common/recursive_semaphore_lock.h"
#include "enterprise/common/por/array_value_holder.h"
#include "enterprise/common/por/composite_value_holder.h"
#include "enterprise/common/por/named_unit_holder.h"
#include "enterprise/common/por/object.h"

namespace Por {
namespace Construction {
namespace {

constexpr std::size_t kRoom = [] {
  const std::size_t holder = std::max(sizeof(TraitHolder), sizeof(PropertyHolder));
  constexpr std::size_t kAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
  return (holder + kAlignment - 1) / kAlignment * kAlignment;
}();

// A unit of this factory: its block starts with room for the trait or property that may come to
// hold it, so that the two take one block. Most units of a tree are held so.
class RoomyUnit : public Unit {
 public:
  static void* operator new(std::size_t size) {
    return static_cast<std::byte*>(::operator new(kRoom + size)) + kRoom;
  }
  static void operator delete(void* unit) {
    ::operator delete(static_cast<std::byte*>(unit) - kRoom);
  }

  void* Room() { return reinterpret_cast<std::byte*>(this) - kRoom; }
};

template <class Holder>
UnitPtr MakeEmpty() {
  return std::make_unique<Object<Holder, RoomyUnit>>();
}

template <DataType T>
UnitPtr Make(const T& value) {
  return std::make_unique<Object<ValueHolder<T>, RoomyUnit>>(value);
}

// The types of our units are this module's own, so a unit of another module never has one of them.
// Looking the exact type up is cheaper than a cast, which searches the bases.
template <class... Data>
auto ListTypes(std::type_identity<std::tuple<Data...>>) {
  return std::to_array<const std::type_info*>({&typeid(Object<ValueHolder<Data>, RoomyUnit>)...,
                                               &typeid(Object<NilValueHolder, RoomyUnit>),
                                               &typeid(Object<ArrayValueHolder, RoomyUnit>),
                                               &typeid(Object<CompositeValueHolder, RoomyUnit>)});
}

RoomyUnit* FindOurs(Unit* unit) {
  static const auto kTypes = ListTypes(std::type_identity<DataTypes>());
  if (!unit || std::ranges::find(kTypes, &typeid(*unit)) == kTypes.end()) return nullptr;
  return static_cast<RoomyUnit*>(unit);
}

// A record depends on the module that made it, which the unit may outlive.
Common::Error Detach(const Common::Error& error) {
  if (!error) return error;
  const Common::ErrorBlob blob = Common::SerializeError(error);
  return Common::DeserializeErrorChain(blob.data(), blob.size());
}

class InMemoryUnitFactory final : public UnitFactory {
 public:
  UnitPtr CreateNil() override { return MakeEmpty<NilValueHolder>(); }
  UnitPtr CreateBoolean(bool value) override { return Make(value); }
  UnitPtr CreateByte(std::uint8_t value) override { return Make(value); }
  UnitPtr CreateSByte(std::int8_t value) override { return Make(value); }
  UnitPtr CreateWord(std::uint16_t value) override { return Make(value); }
  UnitPtr CreateSWord(std::int16_t value) override { return Make(value); }
  UnitPtr CreateDWord(std::uint32_t value) override { return Make(value); }
  UnitPtr CreateSDWord(std::int32_t value) override { return Make(value); }
  UnitPtr CreateQWord(std::uint64_t value) override { return Make(value); }
  UnitPtr CreateSQWord(std::int64_t value) override { return Make(value); }
  UnitPtr CreateDouble(double value) override { return Make(value); }
  UnitPtr CreateBlob(const Bytes& value) override { return Make(value); }
  UnitPtr CreateGuid(const Common::Guid& value) override { return Make(value); }
  UnitPtr CreateString(const Common::String& value) override { return Make(value); }
  UnitPtr CreateError(const Common::Error& value) override { return Make(Detach(value)); }
  UnitPtr CreateArray() override { return MakeEmpty<ArrayValueHolder>(); }
  UnitPtr CreateComposite() override { return MakeEmpty<CompositeValueHolder>(); }

  // A unit's room is free while the caller owns it.
  TraitPtr CreateTrait(const Name& name, UnitPtr&& unit) override {
    if (RoomyUnit* const ours = FindOurs(unit.get())) {
      return TraitHolder::MakeInRoom(ours->Room(), name, std::move(unit));
    }
    return std::make_unique<TraitHolder>(name, std::move(unit));
  }
  PropertyPtr CreateProperty(const Name& name, UnitPtr&& unit) override {
    if (RoomyUnit* const ours = FindOurs(unit.get())) {
      return PropertyHolder::MakeInRoom(ours->Room(), name, std::move(unit));
    }
    return std::make_unique<PropertyHolder>(name, std::move(unit));
  }
};

}  // namespace

std::unique_ptr<UnitFactory> CreateInMemoryUnitFactory() {
  return std::make_unique<InMemoryUnitFactory>();
}

}  // namespace Construction

Construction::UnitFactory& GetDefaultUnitFactory() {
  static constinit Common::RecursiveSemaphoreLock lock;
  static constinit std::unique_ptr<Construction::UnitFactory> factory;

  const std::lock_guard guard(lock);
  if (!factory) factory = Construction::CreateInMemoryUnitFactory();
  return *factory;
}

}  // namespace Por
