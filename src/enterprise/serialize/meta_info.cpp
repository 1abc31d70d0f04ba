#include "enterprise/serialize/meta_info.h"

#include <cstring>

namespace Serialization {
namespace {

bool SameText(const char* left, const char* right) {
  return left && right ? std::strcmp(left, right) == 0 : left == right;
}

}  // namespace

constinit const MetaInfoList NoMetaInfo;

bool MetaInfoTrait::operator==(const MetaInfoTrait& other) const {
  return SameText(Name, other.Name) && SameText(ValueKind, other.ValueKind) &&
         SameText(Value, other.Value);
}

MetaInfoList InitTypeMetaInfo(const char* type_name) {
  return std::make_shared<std::vector<MetaInfoTrait>>(
      1, MetaInfoTrait{kIsTrait, kStringValue, type_name});
}

}  // namespace Serialization
