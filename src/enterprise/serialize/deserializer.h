#pragma once

#include <cstdint>
#include <string>

#include "core/common/dynamic_caster.h"
#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/text.h"
#include "enterprise/serialize/bytes.h"
#include "enterprise/serialize/item_descriptor.h"

namespace Serialization {

// What an object reads itself from, asking for the items that its writer wrote by the same names.
//
// A deserializer is for one thread at a time and throws Common::Error. It may offer further
// interfaces by name. Readers normally reach it through codec.h and item_scope.h.
class Deserializer : public Common::DynamicCasterImpl {
 public:
  // A read that fails leaves `value` as it was.
  virtual void ReadBool(const ItemDescriptor& item, bool& value) = 0;
  virtual void ReadByte(const ItemDescriptor& item, std::uint8_t& value) = 0;
  virtual void ReadGuid(const ItemDescriptor& item, Common::Guid& value) = 0;
  virtual void ReadError(const ItemDescriptor& item, Common::Error& value) = 0;
  virtual void ReadString(const ItemDescriptor& item, Common::String& value) = 0;
  virtual void ReadUInt32(const ItemDescriptor& item, std::uint32_t& value) = 0;
  virtual void ReadDouble(const ItemDescriptor& item, double& value) = 0;
  virtual void ReadUInt64(const ItemDescriptor& item, std::uint64_t& value) = 0;
  virtual void ReadInt32(const ItemDescriptor& item, std::int32_t& value) = 0;
  virtual void ReadInt64(const ItemDescriptor& item, std::int64_t& value) = 0;
  virtual void ReadUtf8String(const ItemDescriptor& item, std::string& value) = 0;
  virtual void ReadInt16(const ItemDescriptor& item, std::int16_t& value) = 0;
  virtual void ReadUInt16(const ItemDescriptor& item, std::uint16_t& value) = 0;
  virtual void ReadBlob(const ItemDescriptor& item, Bytes& value) = 0;
  virtual void ReadSharedBlob(const ItemDescriptor& item, SharedBytes& value) = 0;

  // What comes next in the innermost item: "item" while a container has elements left, then
  // "ClassID" once if the object is polymorphic, and from then on the innermost item itself.
  virtual ItemDescriptor NextItemName() = 0;

  // An item that could not be entered is not open, and must not be left.
  virtual void EnterItem(const ItemDescriptor& item) = 0;
  virtual void LeaveItem(const ItemDescriptor& item) = 0;

  // The version that was stored with the innermost item.
  virtual std::uint64_t GetSubjectVersion() = 0;
};

}  // namespace Serialization
