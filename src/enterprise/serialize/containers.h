#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/common/dynamic_caster.h"
#include "core/common/text.h"
#include "enterprise/serialize/category.h"
#include "enterprise/serialize/codec.h"
#include "enterprise/serialize/container_iterator.h"
#include "enterprise/serialize/item_scope.h"

// The codecs of the standard containers. A container's item holds one item named after its
// category, and that holds an "item" for each element.
namespace Serialization {
namespace Detail {

inline constexpr std::uint8_t kElementFlags = 1;

// `Iterator` is what a container-aware serializer gets in place of the items.
template <template <class> class Iterator, class Container>
void WriteContainer(Serializer& serializer, const ItemDescriptor& item, const char* category,
                    const Container& container) {
  if (auto* aware = Common::FindInterface<ContainerAwareSerializer>(serializer)) {
    Iterator<typename Container::const_iterator> elements(container.begin(), container.end());
    aware->WriteContainer(item, elements);
    return;
  }
  const SerializerItemScope member(serializer, item);
  const SerializerItemScope elements(serializer, ItemDescriptor(category));
  for (const auto& element : container) WriteItem(serializer, Category::kItem, element);
}

// Replaces `out` by the elements of the open item. An element gets its place before it is read, so
// a failure leaves those before it and an empty one.
template <class T>
void ReadElements(Deserializer& deserializer, const char* category, std::vector<T>& out) {
  const DeserializerItemScope elements(deserializer, ItemDescriptor(category));
  const ItemDescriptor element(Category::kItem, 0, NoMetaInfo, NoMetaInfo, kElementFlags);
  out.clear();
  while (deserializer.NextItemName() == element) {
    Codec<T>::Read(deserializer, element, out.emplace_back());
  }
}

// Reads a set or a map. Of two elements with the same key, the first stays.
template <class Element, class Container>
void ReadAssociative(Deserializer& deserializer, const ItemDescriptor& item, const char* category,
                     Container& out) {
  const DeserializerItemScope member(deserializer, item);
  std::vector<Element> elements;
  ReadElements(deserializer, category, elements);
  out.clear();
  for (Element& element : elements) out.insert(std::move(element));
}

}  // namespace Detail

template <class T>
struct Codec<std::vector<T>> : UnversionedCodec {
  static void Write(Serializer& serializer, const ItemDescriptor& item,
                    const std::vector<T>& value) {
    Detail::WriteContainer<ValueIterator>(serializer, item, Category::kVector, value);
  }
  static void Read(Deserializer& deserializer, const ItemDescriptor& item, std::vector<T>& value) {
    const DeserializerItemScope member(deserializer, item);
    Detail::ReadElements(deserializer, Category::kVector, value);
  }
};

template <class T>
struct Codec<std::set<T>> : UnversionedCodec {
  static void Write(Serializer& serializer, const ItemDescriptor& item, const std::set<T>& value) {
    Detail::WriteContainer<ValueIterator>(serializer, item, Category::kSet, value);
  }
  static void Read(Deserializer& deserializer, const ItemDescriptor& item, std::set<T>& value) {
    Detail::ReadAssociative<T>(deserializer, item, Category::kSet, value);
  }
};

// An element of a map.
template <class Key, class Value>
struct Codec<std::pair<Key, Value>> : UnversionedCodec {
  using Pair = std::pair<Key, Value>;

  static void Write(Serializer& serializer, const ItemDescriptor& item, const Pair& pair) {
    const SerializerItemScope scope(serializer, item);
    WriteItem(serializer, "first", pair.first);
    WriteItem(serializer, "second", pair.second);
  }
  static void Read(Deserializer& deserializer, const ItemDescriptor& item, Pair& pair) {
    const DeserializerItemScope scope(deserializer, item);
    ReadItem(deserializer, "first", pair.first);
    ReadItem(deserializer, "second", pair.second);
  }
};

template <class Key, class Value>
struct Codec<std::map<Key, Value>> : UnversionedCodec {
  using Map = std::map<Key, Value>;

  static void Write(Serializer& serializer, const ItemDescriptor& item, const Map& value) {
    Detail::WriteContainer<MapIterator>(serializer, item, Category::kMap, value);
  }
  static void Read(Deserializer& deserializer, const ItemDescriptor& item, Map& value) {
    Detail::ReadAssociative<std::pair<Key, Value>>(deserializer, item, Category::kMap, value);
  }
};

// Writes the member `item`, its own item included.
inline void SerializeStringVector(Serializer& serializer, const ItemDescriptor& item,
                                  const std::vector<Common::String>& strings) {
  Codec<std::vector<Common::String>>::Write(serializer, item, strings);
}

// Reads the member whose item the caller has entered.
inline void DeserializeStringVector(Deserializer& deserializer,
                                    std::vector<Common::String>& strings) {
  Detail::ReadElements(deserializer, Category::kVector, strings);
}

}  // namespace Serialization
