#include "enterprise/common/por/unit_factory.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/common/error_blob.h"
#include "core/common/recursive_semaphore_lock.h"
#include "enterprise/common/por/named_unit_holder.h"
#include "enterprise/common/por/object.h"
#include "enterprise/common/por/ours.h"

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

bool IsInMemory(const UnitFactory& factory) {
  return Detail::AsOurs<const InMemoryUnitFactory>(factory) != nullptr;
}

}  // namespace Construction

// A copy asks for every unit of a tree, and a search through all seventeen types would cost it a
// branch each.
ValueKind KindOfOurs(const View::Unit& unit) {
  static const Detail::ExactTypes<ValueKind> kTypes = [] {
    Detail::ExactTypes<ValueKind> types(ValueKind::None);
    [&]<class... Holder>(std::type_identity<std::tuple<Holder...>>) {
      (types.Insert<Object<Holder>>(Holder::kKind), ...);
    }(std::type_identity<Holders>());
    return types;
  }();
  return kTypes.Find(unit);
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
