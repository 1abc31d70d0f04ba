#include "enterprise/dto/exclusions_info.h"

#include "core/common/error.h"
#include "enterprise/dto/known_types.h"
#include "enterprise/serialize/containers.h"

namespace ConfigurationManagement {
namespace {

using Serialization::Deserializer;
using Serialization::ItemDescriptor;
using Serialization::Serializer;

void ReadMember(Deserializer& deserializer, const char* name, bool& flag) {
  ReadItem(deserializer, name, flag);
}

void ReadMember(Deserializer& deserializer, const char* name, std::vector<Common::String>& masks) {
  const Serialization::DeserializerItemScope member(deserializer, ItemDescriptor(name));
  DeserializeStringVector(deserializer, masks);
}

template <class T>
void TryReadMember(Deserializer& deserializer, const char* name, T& member) {
  try {
    ReadMember(deserializer, name, member);
  } catch (const Common::Error&) {
    // Other versions of the record have other members.
  }
}

}  // namespace

const Serialization::MetaInfoList& ExclusionsInfo::TypeMetaInfo() {
  return DataContracts::KnownTypeMetaInfo("ConfigurationManagement::ExclusionsInfo");
}

Serializer& SerializeExclusionsInfo(Serializer& serializer, const ExclusionsInfo& exclusions) {
  WriteItem(serializer, "ExcludeHidden", exclusions.ExcludeHidden);
  WriteItem(serializer, "ExcludeSystem", exclusions.ExcludeSystem);
  SerializeStringVector(serializer, ItemDescriptor("ExclusionMasks"), exclusions.ExclusionMasks);
  SerializeStringVector(serializer, ItemDescriptor("InclusionMasks"), exclusions.InclusionMasks);
  return serializer;
}

Deserializer& DeserializeExclusionsInfo(Deserializer& deserializer, ExclusionsInfo& exclusions) {
  TryReadMember(deserializer, "ExcludeHidden", exclusions.ExcludeHidden);
  TryReadMember(deserializer, "ExcludeSystem", exclusions.ExcludeSystem);
  TryReadMember(deserializer, "ExclusionMasks", exclusions.ExclusionMasks);
  TryReadMember(deserializer, "InclusionMasks", exclusions.InclusionMasks);
  return deserializer;
}

}  // namespace ConfigurationManagement
