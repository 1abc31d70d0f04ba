#pragma once

#include <concepts>
#include <memory>

#include "enterprise/common/por/plain_object.h"
#include "enterprise/common/por/unit.h"
#include "enterprise/common/por/unit_factory.h"
#include "enterprise/serialize/codec.h"
#include "enterprise/serialize/deserializer.h"
#include "enterprise/serialize/item_descriptor.h"
#include "enterprise/serialize/serializer.h"

// Carries a data object through any serializer as one item. One that knows units takes the object's
// unit whole. Any other gets the flag "is_empty" and, unless that is set, the unit's blob as
// "value".
namespace Por::Serialization {

// What the reader builds its data object over.
struct StoredObject {
  std::shared_ptr<Construction::Unit> unit;  // Null for an object that viewed nothing.
  Construction::UnitFactory* factory = nullptr;
};

void SerializeBaseObject(::Serialization::Serializer& serializer,
                         const ::Serialization::ItemDescriptor& item, const BaseObject& object);

// A failure leaves `target` as it was.
void DeserializeBaseObject(::Serialization::Deserializer& deserializer,
                           const ::Serialization::ItemDescriptor& item, StoredObject& target);

}  // namespace Por::Serialization

namespace Serialization {

template <std::derived_from<Por::BaseObject> Object>
struct Codec<Object> : UnversionedCodec {
  static constexpr auto Write = Por::Serialization::SerializeBaseObject;
};

template <>
struct Codec<Por::Serialization::StoredObject> : UnversionedCodec {
  static constexpr auto Read = Por::Serialization::DeserializeBaseObject;
};

}  // namespace Serialization
