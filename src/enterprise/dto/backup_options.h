#pragma once

#include <cstdint>
#include <vector>

#include "core/common/text.h"
#include "enterprise/serialize/codec.h"
#include "enterprise/serialize/meta_info.h"
#include "enterprise/serialize/serializer.h"

// The option records of a protection plan. This library writes their defaults and passes on what
// the agent sends, without interpreting it.
namespace Drel::Dto {

struct DiskBackupOptions {
  static constexpr std::uint64_t kClassVersion = 1;
  static const Serialization::MetaInfoList& TypeMetaInfo();

  bool ExcludeYzel = false;
  bool ExcludePagefiles = false;
  bool CheckFileTimeStamp = false;
  std::uint32_t ChunkBlockSize = 0;
  bool ResetFreeBlocksList = false;
  std::uint64_t CreationTime = 0;
};

struct FileBackupOptions {
  static constexpr std::uint64_t kClassVersion = 1;
  static const Serialization::MetaInfoList& TypeMetaInfo();
};

struct CompositeRule {
  static constexpr std::uint64_t kClassVersion = 1;
  static const Serialization::MetaInfoList& TypeMetaInfo();

  Common::String PropertyName;
  Common::String PropertyValue;
};

struct CentralizedProtectionRules {
  static constexpr std::uint64_t kClassVersion = 1;
  static const Serialization::MetaInfoList& TypeMetaInfo();

  std::uint32_t RulesType = 0;
  std::vector<Common::String> Rules;
  std::vector<CompositeRule> NamedRules;
};

// Each writes the members into the item that the caller has begun.
Serialization::Serializer& SerializeDiskBackupOptions(Serialization::Serializer& serializer,
                                                      const DiskBackupOptions& options);
Serialization::Serializer& SerializeFileBackupOptions(Serialization::Serializer& serializer,
                                                      const FileBackupOptions& options);
Serialization::Serializer& SerializeCompositeRule(Serialization::Serializer& serializer,
                                                  const CompositeRule& rule);
Serialization::Serializer& SerializeCentralizedProtectionRules(
    Serialization::Serializer& serializer, const CentralizedProtectionRules& rules);

}  // namespace Drel::Dto

namespace Serialization {

template <>
struct Codec<Drel::Dto::DiskBackupOptions>
    : RecordCodec<Drel::Dto::DiskBackupOptions, Drel::Dto::SerializeDiskBackupOptions> {};
template <>
struct Codec<Drel::Dto::FileBackupOptions>
    : RecordCodec<Drel::Dto::FileBackupOptions, Drel::Dto::SerializeFileBackupOptions> {};
template <>
struct Codec<Drel::Dto::CompositeRule>
    : RecordCodec<Drel::Dto::CompositeRule, Drel::Dto::SerializeCompositeRule> {};
template <>
struct Codec<Drel::Dto::CentralizedProtectionRules>
    : RecordCodec<Drel::Dto::CentralizedProtectionRules,
                  Drel::Dto::SerializeCentralizedProtectionRules> {};

}  // namespace Serialization
