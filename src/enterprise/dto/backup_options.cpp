#include "enterprise/dto/backup_options.h"

#include "enterprise/serialize/containers.h"

namespace Drel::Dto {

using Serialization::MetaInfoList;
using Serialization::Serializer;

const MetaInfoList& DiskBackupOptions::TypeMetaInfo() {
  return Serialization::TypeMetaInfo<"Drel::Dto::DiskBackupOptions">();
}

const MetaInfoList& FileBackupOptions::TypeMetaInfo() {
  return Serialization::TypeMetaInfo<"Drel::Dto::FileBackupOptions">();
}

const MetaInfoList& CompositeRule::TypeMetaInfo() {
  return Serialization::TypeMetaInfo<"Drel::Dto::CompositeRule">();
}

const MetaInfoList& CentralizedProtectionRules::TypeMetaInfo() {
  return Serialization::TypeMetaInfo<"Drel::Dto::CentralizedProtectionRules">();
}

Serializer& SerializeDiskBackupOptions(Serializer& serializer, const DiskBackupOptions& options) {
  WriteItem(serializer, "ExcludeYzel", options.ExcludeYzel);
  WriteItem(serializer, "ExcludePagefiles", options.ExcludePagefiles);
  WriteItem(serializer, "CheckFileTimeStamp", options.CheckFileTimeStamp);
  WriteItem(serializer, "ChunkBlockSize", options.ChunkBlockSize);
  WriteItem(serializer, "ResetFreeBlocksList", options.ResetFreeBlocksList);
  WriteItem(serializer, "CreationTime", options.CreationTime);
  return serializer;
}

Serializer& SerializeFileBackupOptions(Serializer& serializer, const FileBackupOptions&) {
  return serializer;
}

Serializer& SerializeCompositeRule(Serializer& serializer, const CompositeRule& rule) {
  WriteItem(serializer, "PropertyName", rule.PropertyName);
  WriteItem(serializer, "PropertyValue", rule.PropertyValue);
  return serializer;
}

Serializer& SerializeCentralizedProtectionRules(Serializer& serializer,
                                                const CentralizedProtectionRules& rules) {
  WriteItem(serializer, "RulesType", rules.RulesType);
  WriteItem(serializer, "Rules", rules.Rules);
  WriteItem(serializer, "NamedRules", rules.NamedRules);
  return serializer;
}

}  // namespace Drel::Dto
