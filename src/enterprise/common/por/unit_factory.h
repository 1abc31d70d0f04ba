#pragma once

#include <cstdint>
#include <memory>

#include "core/common/non_copyable.h"
#include "enterprise/common/por/unit.h"

namespace Por {
namespace Construction {

// Makes units without traits; arrays and composites start empty.
class UnitFactory : Common::NonCopyable {
 public:
  virtual ~UnitFactory() = default;

  virtual UnitPtr CreateNil() = 0;
  virtual UnitPtr CreateBoolean(bool value) = 0;
  virtual UnitPtr CreateByte(std::uint8_t value) = 0;
  virtual UnitPtr CreateSByte(std::int8_t value) = 0;
  virtual UnitPtr CreateWord(std::uint16_t value) = 0;
  virtual UnitPtr CreateSWord(std::int16_t value) = 0;
  virtual UnitPtr CreateDWord(std::uint32_t value) = 0;
  virtual UnitPtr CreateSDWord(std::int32_t value) = 0;
  virtual UnitPtr CreateQWord(std::uint64_t value) = 0;
  virtual UnitPtr CreateSQWord(std::int64_t value) = 0;
  virtual UnitPtr CreateDouble(double value) = 0;
  virtual UnitPtr CreateBlob(const Bytes& value) = 0;
  virtual UnitPtr CreateGuid(const Common::Guid& value) = 0;
  virtual UnitPtr CreateString(const Common::String& value) = 0;
  virtual UnitPtr CreateError(const Common::Error& value) = 0;
  virtual UnitPtr CreateArray() = 0;
  virtual UnitPtr CreateComposite() = 0;
  virtual TraitPtr CreateTrait(const Name& name, UnitPtr&& unit) = 0;
  virtual PropertyPtr CreateProperty(const Name& name, UnitPtr&& unit) = 0;

  // The unit of the kind that holds a T.
  template <DataType T>
  UnitPtr Create(const T& value) {
    using F = UnitFactory;
    constexpr auto kCreate = SelectByType<T>(
        &F::CreateBoolean, &F::CreateByte, &F::CreateSByte, &F::CreateWord, &F::CreateSWord,
        &F::CreateDWord, &F::CreateSDWord, &F::CreateQWord, &F::CreateSQWord, &F::CreateDouble,
        &F::CreateBlob, &F::CreateGuid, &F::CreateString, &F::CreateError);
    return (this->*kCreate)(value);
  }
};

// A factory without state: any thread may use it, and its units outlive it.
std::unique_ptr<UnitFactory> CreateInMemoryUnitFactory();

// Whether `factory` is this module's in-memory factory. This module's copies and builders then
// make its units themselves, each unit that is to be named inside its trait or property.
bool IsInMemory(const UnitFactory& factory);

}  // namespace Construction

// This module's shared in-memory factory, which lives until unload.
Construction::UnitFactory& GetDefaultUnitFactory();

// The factory of the agent's unit-factory library, or null when that offers none.
Construction::UnitFactory* GetViewUnitFactory();

}  // namespace Por
