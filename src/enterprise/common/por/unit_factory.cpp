#include "enterprise/common/por/unit_factory.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "core/common/error_blob.h"
#include "core/common/recursive_semaphore_lock.h"
#include "enterprise/common/por/named_unit_holder.h"
#include "enterprise/common/por/object.h"

namespace Por {
namespace Construction {
namespace {

template <class Holder>
UnitPtr MakeEmpty() {
  return std::make_unique<Object<Holder>>();
}

template <DataType T>
UnitPtr Make(const T& value) {
  return std::make_unique<Object<ValueHolder<T>>>(value);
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
  UnitPtr CreateError(const Common::Error& value) override { return Make(value); }
  UnitPtr CreateArray() override { return MakeEmpty<ArrayValueHolder>(); }
  UnitPtr CreateComposite() override { return MakeEmpty<CompositeValueHolder>(); }

  TraitPtr CreateTrait(const Name& name, UnitPtr&& unit) override {
    return std::make_unique<TraitHolder>(name, std::move(unit));
  }
  PropertyPtr CreateProperty(const Name& name, UnitPtr&& unit) override {
    return std::make_unique<PropertyHolder>(name, std::move(unit));
  }
};

}  // namespace

std::unique_ptr<UnitFactory> CreateInMemoryUnitFactory() {
  return std::make_unique<InMemoryUnitFactory>();
}

// Every module has type information of its own, so no other module's factory passes.
bool IsInMemory(const UnitFactory& factory) {
  return &typeid(factory) == &typeid(InMemoryUnitFactory);
}

}  // namespace Construction

namespace {

// The exact types of the in-memory units, found by the address of their type information: a copy
// asks for every unit of a tree, and a search through all seventeen would cost it a branch each.
class UnitTypes {
 public:
  UnitTypes() {
    [&]<class... Holder>(std::type_identity<std::tuple<Holder...>>) {
      (Insert(typeid(Object<Holder>), Holder::kKind), ...);
    }(std::type_identity<Holders>());
  }

  ValueKind Find(const std::type_info& type) const {
    for (std::size_t slot = SlotOf(type);; slot = (slot + 1) % kSlots) {
      if (slots_[slot].type == &type || !slots_[slot].type) return slots_[slot].kind;
    }
  }

 private:
  // Well over twice as many slots as types, so that most searches end at their first slot.
  static constexpr std::size_t kSlots = 64;

  struct Slot {
    const std::type_info* type = nullptr;
    ValueKind kind = ValueKind::None;
  };

  static std::size_t SlotOf(const std::type_info& type) {
    constexpr std::uint64_t kGoldenRatio = 0x9E3779B97F4A7C15;
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(&type) * kGoldenRatio) >> 58);
  }

  void Insert(const std::type_info& type, ValueKind kind) {
    std::size_t slot = SlotOf(type);
    while (slots_[slot].type) slot = (slot + 1) % kSlots;
    slots_[slot] = {&type, kind};
  }

  std::array<Slot, kSlots> slots_{};
};

}  // namespace

ValueKind KindOfOurs(const View::Unit& unit) {
  static const UnitTypes kTypes;
  return kTypes.Find(typeid(unit));
}

Common::Error DetachError(const Common::Error& error) {
  if (!error) return error;
  const Common::ErrorBlob blob = Common::SerializeError(error);
  return Common::DeserializeErrorChain(blob.data(), blob.size());
}

Construction::UnitFactory& GetDefaultUnitFactory() {
  static constinit Common::RecursiveSemaphoreLock lock;
  static constinit std::unique_ptr<Construction::UnitFactory> factory;

  const std::lock_guard guard(lock);
  if (!factory) factory = Construction::CreateInMemoryUnitFactory();
  return *factory;
}

}  // namespace Por
