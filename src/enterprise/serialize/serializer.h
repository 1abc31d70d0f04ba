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

// What an object writes itself into: typed values, inside named items that nest strictly.
//
// A serializer is for one thread at a time and throws Common::Error. It may offer further
// interfaces by name. Writers normally reach it through codec.h and item_scope.h.
class Serializer : public Common::DynamicCasterImpl {
 public:
  virtual void WriteBool(const ItemDescriptor& item, bool value) = 0;
  virtual void WriteByte(const ItemDescriptor& item, std::uint8_t value) = 0;
  virtual void WriteGuid(const ItemDescriptor& item, const Common::Guid& value) = 0;
  virtual void WriteError(const ItemDescriptor& item, const Common::Error& value) = 0;
  virtual void WriteString(const ItemDescriptor& item, const Common::String& value) = 0;
  virtual void WriteUInt32(const ItemDescriptor& item, const std::uint32_t& value) = 0;
  virtual void WriteDouble(const ItemDescriptor& item, const double& value) = 0;
  virtual void WriteUInt64(const ItemDescriptor& item, const std::uint64_t& value) = 0;
  virtual void WriteInt32(const ItemDescriptor& item, const std::int32_t& value) = 0;
  virtual void WriteInt64(const ItemDescriptor& item, const std::int64_t& value) = 0;
  virtual void WriteUtf8String(const ItemDescriptor& item, const std::string& value) = 0;
  virtual void WriteInt16(const ItemDescriptor& item, const std::int16_t& value) = 0;
  virtual void WriteUInt16(const ItemDescriptor& item, const std::uint16_t& value) = 0;
  virtual void WriteBlob(const ItemDescriptor& item, const Bytes& value) = 0;
  virtual void WriteSharedBlob(const ItemDescriptor& item, const SharedBytes& value) = 0;

  // The output of a serializer that produces bytes; nothing for any other.
  virtual void GetBytes(Bytes& out) = 0;
  virtual SharedBytes GetSharedBytes() = 0;

  // The innermost open item. Throws when there is none.
  virtual ItemDescriptor CurrentItem() = 0;
  virtual void BeginItem(const ItemDescriptor& item) = 0;
  virtual void EndItem(const ItemDescriptor& item) = 0;

  // Keeps the class version in force for ItemVersionScope. It starts as 0.
  virtual void SetVersionContext(std::uint64_t version) = 0;
  virtual std::uint64_t GetVersionContext() = 0;
};

}  // namespace Serialization
