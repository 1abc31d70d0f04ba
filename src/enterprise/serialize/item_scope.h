#pragma once

#include <cstdint>

#include "core/common/non_copyable.h"
#include "enterprise/serialize/deserializer.h"
#include "enterprise/serialize/item_descriptor.h"
#include "enterprise/serialize/serializer.h"

// Scopes that keep the calls on a serializer or deserializer paired, however their body is left.
//
// Closing never throws: a Common::Error is traced and any other exception dropped. The item then
// stays open, so the owner of a serializer learns of the failure by getting no result.
namespace Serialization {

class SerializerItemScope : Common::NonCopyable {
 public:
  SerializerItemScope(Serializer& serializer, ItemDescriptor item);
  ~SerializerItemScope();

 private:
  Serializer& serializer_;
  const ItemDescriptor item_;
};

class DeserializerItemScope : Common::NonCopyable {
 public:
  DeserializerItemScope(Deserializer& deserializer, ItemDescriptor item);
  ~DeserializerItemScope();

 private:
  Deserializer& deserializer_;
  const ItemDescriptor item_;
};

// Puts a class version in force, so that a nested record states its version only where it differs
// from the one around it. Version 0 changes nothing.
class ItemVersionScope : Common::NonCopyable {
 public:
  ItemVersionScope(Serializer& serializer, std::uint64_t class_version);
  ~ItemVersionScope();

  // What the item's descriptor states: the class version, or 0 when that goes without saying.
  std::uint64_t ItemVersion() const { return item_version_; }

 private:
  Serializer& serializer_;
  const std::uint64_t outer_version_;
  const std::uint64_t item_version_;
};

}  // namespace Serialization
