#pragma once

#include <memory>
#include <vector>

#include "core/common/fixed_string.h"

namespace Serialization {

// The values of MetaInfoTrait::ValueKind.
inline constexpr char kStringValue[] = "StringValue";
inline constexpr char kNilValue[] = "NilValue";

// Names the type of what carries it.
inline constexpr char kIsTrait[] = "Is";
// Marks a field that must not be shown.
inline constexpr char kObscuredTrait[] = "Obscured";

// An annotation that a serializer attaches to an item. The texts are static.
struct MetaInfoTrait {
  const char* Name;
  const char* ValueKind;
  const char* Value;  // UTF-8; null counts as empty. A "NilValue" has none.

  // Compares the texts. A null text equals only a null text.
  bool operator==(const MetaInfoTrait& other) const;
};

// Shared between descriptors and threads, so never changed once built. Null is an absent list,
// which differs from an empty one.
using MetaInfoList = std::shared_ptr<std::vector<MetaInfoTrait>>;

extern const MetaInfoList NoMetaInfo;

// The list that names a type: its one trait is "Is". `type_name` must be static.
MetaInfoList InitTypeMetaInfo(const char* type_name);

// The one such list of the type `Name`. It lives from its first use until the module is unloaded.
template <Common::FixedString Name>
const MetaInfoList& TypeMetaInfo() {
  static const MetaInfoList list = InitTypeMetaInfo(Name.text);
  return list;
}

}  // namespace Serialization
