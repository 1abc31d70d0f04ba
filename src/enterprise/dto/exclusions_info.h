#pragma once

#include <cstdint>
#include <vector>

#include "core/common/text.h"
#include "enterprise/serialize/codec.h"
#include "enterprise/serialize/deserializer.h"
#include "enterprise/serialize/meta_info.h"
#include "enterprise/serialize/serializer.h"

namespace ConfigurationManagement {

// Which files a backup leaves out.
struct ExclusionsInfo {
  static constexpr std::uint64_t kClassVersion = 59;
  static const Serialization::MetaInfoList& TypeMetaInfo();

  bool ExcludeHidden = false;
  bool ExcludeSystem = false;
  std::vector<Common::String> ExclusionMasks;
  std::vector<Common::String> InclusionMasks;
};

// Writes the members into the item that the caller has begun.
Serialization::Serializer& SerializeExclusionsInfo(Serialization::Serializer& serializer,
                                                   const ExclusionsInfo& exclusions);

// Reads the members of the item that the caller has entered, each as far as it can be read and
// without reporting what cannot. A member that is missing or of another kind keeps its value, and a
// list ends with an empty mask in place of its first unreadable one.
Serialization::Deserializer& DeserializeExclusionsInfo(Serialization::Deserializer& deserializer,
                                                       ExclusionsInfo& exclusions);

}  // namespace ConfigurationManagement

template <>
struct Serialization::Codec<ConfigurationManagement::ExclusionsInfo>
    : RecordCodec<ConfigurationManagement::ExclusionsInfo,
                  ConfigurationManagement::SerializeExclusionsInfo,
                  ConfigurationManagement::DeserializeExclusionsInfo> {};
