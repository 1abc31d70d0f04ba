#pragma once

#include <cstdint>
#include <string>

#include "core/common/text.h"
#include "enterprise/serialize/bytes.h"
#include "enterprise/serialize/deserializer.h"
#include "enterprise/serialize/item_descriptor.h"
#include "enterprise/serialize/item_scope.h"
#include "enterprise/serialize/meta_info.h"
#include "enterprise/serialize/serializer.h"

// Writing and reading values by their type. Plain values and records are here, containers in
// containers.h.
namespace Serialization {

// How a value of type T travels as one item. A specialisation has these static members:
//
//   kClassVersion, TypeMetaInfo()    what the item's descriptor states about T
//   Write(serializer, item, value)
//   Read(deserializer, item, value)  if T is ever read
template <class T>
struct Codec;

// The base for the codec of a type that states nothing about itself.
struct UnversionedCodec {
  static constexpr std::uint64_t kClassVersion = 0;
  static const MetaInfoList& TypeMetaInfo() { return NoMetaInfo; }
};

// A value for which the interfaces have a pair of operations.
template <class T, auto Writer, auto Reader>
struct PlainCodec : UnversionedCodec {
  static void Write(Serializer& serializer, const ItemDescriptor& item, const T& value) {
    (serializer.*Writer)(item, value);
  }
  static void Read(Deserializer& deserializer, const ItemDescriptor& item, T& value) {
    (deserializer.*Reader)(item, value);
  }
};

template <>
struct Codec<bool> : PlainCodec<bool, &Serializer::WriteBool, &Deserializer::ReadBool> {};
template <>
struct Codec<std::uint32_t>
    : PlainCodec<std::uint32_t, &Serializer::WriteUInt32, &Deserializer::ReadUInt32> {};
template <>
struct Codec<std::uint64_t>
    : PlainCodec<std::uint64_t, &Serializer::WriteUInt64, &Deserializer::ReadUInt64> {};
template <>
struct Codec<Common::String>
    : PlainCodec<Common::String, &Serializer::WriteString, &Deserializer::ReadString> {};
template <>
struct Codec<std::string>
    : PlainCodec<std::string, &Serializer::WriteUtf8String, &Deserializer::ReadUtf8String> {};
template <>
struct Codec<Bytes> : PlainCodec<Bytes, &Serializer::WriteBlob, &Deserializer::ReadBlob> {};

// A record: an item that holds one item for each member. The record gives its own kClassVersion
// and TypeMetaInfo(), and the two functions write and read its members.
template <class Record, auto WriteMembers, auto ReadMembers = nullptr>
struct RecordCodec {
  static constexpr std::uint64_t kClassVersion = Record::kClassVersion;
  static const MetaInfoList& TypeMetaInfo() { return Record::TypeMetaInfo(); }

  static void Write(Serializer& serializer, const ItemDescriptor& item, const Record& record) {
    const SerializerItemScope scope(serializer, item);
    WriteMembers(serializer, record);
  }
  static void Read(Deserializer& deserializer, const ItemDescriptor& item, Record& record) {
    const DeserializerItemScope scope(deserializer, item);
    ReadMembers(deserializer, record);
  }
};

// The name of the outermost item.
inline constexpr char kRootItem[] = "Root";

// Writes `value` as the outermost item, which always states its class version.
template <class T>
void WriteRoot(Serializer& serializer, const T& value) {
  const ItemDescriptor item(kRootItem, Codec<T>::kClassVersion, Codec<T>::TypeMetaInfo());
  Codec<T>::Write(serializer, item, value);
}

// Writes a member or an element of the open item.
template <class T>
void WriteItem(Serializer& serializer, const char* name, const T& value) {
  const ItemVersionScope version(serializer, Codec<T>::kClassVersion);
  const ItemDescriptor item(name, version.ItemVersion(), Codec<T>::TypeMetaInfo());
  Codec<T>::Write(serializer, item, value);
}

// Reads a member of the open item or, with none open, the outermost item.
template <class T>
void ReadItem(Deserializer& deserializer, const char* name, T& value) {
  Codec<T>::Read(deserializer, ItemDescriptor(name), value);
}

}  // namespace Serialization
