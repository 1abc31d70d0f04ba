#pragma once

#include <cstdint>
#include <string>

#include "enterprise/serialize/category.h"
#include "enterprise/serialize/meta_info.h"

namespace Serialization {

// Names the item that a call on a serializer or deserializer concerns. Copies share the lists.
struct ItemDescriptor {
  ItemDescriptor() = default;
  explicit ItemDescriptor(const char* name, std::uint64_t version = 0,
                          MetaInfoList meta_info = NoMetaInfo,
                          MetaInfoList member_meta_info = NoMetaInfo, std::uint8_t flags = 0);

  // Compares the names and the contents of the two lists, and nothing else.
  bool operator==(const ItemDescriptor& other) const;

  std::string Name;             // UTF-8: a member, a category, or empty.
  std::uint64_t Version = 0;    // 0 for none.
  MetaInfoList MetaInfo;        // Of the item's type.
  MetaInfoList MemberMetaInfo;  // Of the member that holds it.

  // These travel with the descriptor. Nothing in this library interprets them.
  std::uint8_t Flags = 0;
  std::uint32_t Reserved1 = 0;
  std::uint64_t Reserved2 = 0;
};

// The two children of a polymorphic object.
inline const ItemDescriptor kClassIdItem{Category::kClassId};
inline const ItemDescriptor kObjectItem{Category::kObject};

}  // namespace Serialization
