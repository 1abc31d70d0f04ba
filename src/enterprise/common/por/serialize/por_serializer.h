#pragma once

#include <memory>
#include <utility>

#include "core/common/non_copyable.h"
#include "enterprise/common/por/unit.h"
#include "enterprise/common/por/unit_factory.h"
#include "enterprise/serialize/codec.h"
#include "enterprise/serialize/item_descriptor.h"
#include "enterprise/serialize/serializer.h"

namespace Por::Serialization {

// Offered, by name, by a serializer that takes whole units.
class PorAwareSerializer : public ::Serialization::Serializer, Common::NonCopyable {
 public:
  // `unit` may be null.
  virtual void WriteUnit(const ::Serialization::ItemDescriptor& item, const View::Unit* unit) = 0;
};

// A serializer that builds the units of shape.h with `factory`.
//
// `*result` is emptied at once. It receives a unit whenever the outermost item ends or a value is
// written outside any item. An item that fails to end stays open, so nothing is delivered then.
// `factory` and `*result` must outlive the serializer.
std::unique_ptr<PorAwareSerializer> CreatePorSerializer(Construction::UnitFactory& factory,
                                                        UnitPtr* result);

// Throws Errors::SerializationFailed in place of a result that was never delivered.
UnitPtr CheckSerialized(UnitPtr result);

// The unit of a container or record. Never null.
template <class T>
UnitPtr SerializeToUnit(const T& value, Construction::UnitFactory& factory) {
  UnitPtr result;
  ::Serialization::WriteRoot(*CreatePorSerializer(factory, &result), value);
  return CheckSerialized(std::move(result));
}

}  // namespace Por::Serialization
