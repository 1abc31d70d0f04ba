#include "enterprise/serialize/item_descriptor.h"

#include <utility>

namespace Serialization {
namespace {

bool SameList(const MetaInfoList& left, const MetaInfoList& right) {
  return left && right ? *left == *right : left == right;
}

}  // namespace

ItemDescriptor::ItemDescriptor(const char* name, std::uint64_t version, MetaInfoList meta_info,
                               MetaInfoList member_meta_info, std::uint8_t flags)
    : Name(name),
      Version(version),
      MetaInfo(std::move(meta_info)),
      MemberMetaInfo(std::move(member_meta_info)),
      Flags(flags) {}

bool ItemDescriptor::operator==(const ItemDescriptor& other) const {
  return Name == other.Name && SameList(MetaInfo, other.MetaInfo) &&
         SameList(MemberMetaInfo, other.MemberMetaInfo);
}

}  // namespace Serialization
