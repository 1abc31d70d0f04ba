#include "enterprise/common/por/serialize/base_object.h"

#include <utility>

#include "core/common/dynamic_caster.h"
#include "enterprise/common/por/serialize/por_deserializer.h"
#include "enterprise/common/por/serialize/por_serializer.h"
#include "enterprise/common/por/unit_blob.h"
#include "enterprise/serialize/item_scope.h"

namespace Por::Serialization {
namespace {

using ::Serialization::Deserializer;
using ::Serialization::ItemDescriptor;
using ::Serialization::Serializer;

// The two items of an object that travels as a blob.
const ItemDescriptor kIsEmptyItem("is_empty");
const ItemDescriptor kValueItem("value");

void WriteFlattened(Serializer& serializer, const View::Unit* unit) {
  serializer.WriteBool(kIsEmptyItem, unit == nullptr);
  if (!unit) return;
  Bytes blob;
  Util::WriteUnitBlob(*unit, blob);
  serializer.WriteBlob(kValueItem, blob);
}

UnitPtr ReadFlattened(Deserializer& deserializer) {
  bool is_empty = true;
  deserializer.ReadBool(kIsEmptyItem, is_empty);
  if (is_empty) return nullptr;
  Bytes blob;
  deserializer.ReadBlob(kValueItem, blob);
  return Util::ReadUnitBlob(blob, GetDefaultUnitFactory());
}

}  // namespace

void SerializeBaseObject(Serializer& serializer, const ItemDescriptor& item,
                         const BaseObject& object) {
  const auto unit = object.HasBranch() ? object.SharedBranch() : nullptr;
  const ::Serialization::SerializerItemScope scope(serializer, item);
  if (auto* const aware = Common::FindInterface<PorAwareSerializer>(serializer)) {
    aware->WriteUnit(ItemDescriptor(), unit.get());
  } else {
    WriteFlattened(serializer, unit.get());
  }
}

void DeserializeBaseObject(Deserializer& deserializer, const ItemDescriptor& item,
                           StoredObject& target) {
  const ::Serialization::DeserializerItemScope scope(deserializer, item);
  if (auto* const aware = Common::FindInterface<PorAwareDeserializer>(deserializer)) {
    UnitPtr unit;
    aware->ReadUnit(ItemDescriptor(), unit);
    target = {std::move(unit), &aware->GetUnitFactory()};
  } else {
    target = {ReadFlattened(deserializer), &GetDefaultUnitFactory()};
  }
}

}  // namespace Por::Serialization
