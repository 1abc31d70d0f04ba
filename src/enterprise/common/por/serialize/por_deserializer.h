#pragma once

#include <cstdint>
#include <memory>

#include "core/common/non_copyable.h"
#include "enterprise/common/por/unit.h"
#include "enterprise/common/por/unit_factory.h"
#include "enterprise/serialize/codec.h"
#include "enterprise/serialize/deserializer.h"
#include "enterprise/serialize/item_descriptor.h"

namespace Por::Serialization {

// Offered, by name, by a deserializer that gives whole units.
class PorAwareDeserializer : public ::Serialization::Deserializer, Common::NonCopyable {
 public:
  // Each gives a deep copy of the item's unit, or null where a null unit was written.
  virtual void ReadUnit(const ::Serialization::ItemDescriptor& item,
                        std::unique_ptr<View::Unit>& unit) = 0;
  virtual void ReadUnit(const ::Serialization::ItemDescriptor& item,
                        std::unique_ptr<Modification::Unit>& unit) = 0;
  virtual void ReadUnit(const ::Serialization::ItemDescriptor& item, UnitPtr& unit) = 0;

  // What makes those copies.
  virtual Construction::UnitFactory& GetUnitFactory() = 0;
};

// A deserializer over units of the shape of shape.h. `root` and `factory` must outlive it.
//
// Items are found by name, so what a reader does not ask for is never looked at. A value must have
// exactly the kind asked for. A unit of another shape gives Errors::DeserializationFailed, whose
// field "Unit" is a dump of that unit with its secrets masked.
//
// `default_version` is the version of every item that does not state one.
std::unique_ptr<PorAwareDeserializer> CreatePorDeserializer(const View::Unit* root,
                                                            std::uint64_t default_version,
                                                            Construction::UnitFactory& factory);

// The container or record that `unit` stands for.
template <class T>
T DeserializeFromUnit(const View::Unit& unit, Construction::UnitFactory& factory) {
  T value{};
  ::Serialization::ReadItem(*CreatePorDeserializer(&unit, 0, factory), ::Serialization::kRootItem,
                            value);
  return value;
}

}  // namespace Por::Serialization
