#pragma once

#include <span>
#include <string_view>

#include "enterprise/serialize/meta_info.h"

// The agent's configuration, schedule and time types, which this library knows by name. Their
// meta-information is built at load and only read afterwards.
namespace DataContracts {

// One list for each type.
std::span<const Serialization::MetaInfoList> KnownTypes();

// The list of the type with this full name, or NoMetaInfo.
const Serialization::MetaInfoList& KnownTypeMetaInfo(std::string_view type_name);

}  // namespace DataContracts
