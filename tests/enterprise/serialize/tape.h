#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "enterprise/serialize/container_iterator.h"
#include "enterprise/serialize/deserializer.h"
#include "enterprise/serialize/serializer.h"
#include "support/errors.h"

// A serializer and a deserializer over a plain list of calls. They know nothing of units.
namespace Testing {

struct TapeEntry {
  enum class Kind { Begin, End, Value } kind;
  Serialization::ItemDescriptor item;
  std::any value;
};
using Tape = std::vector<TapeEntry>;

// The names with their nesting and versions, such as "Root@1( flag list( item item ) )".
inline std::string Outline(const Tape& tape) {
  std::string text;
  for (const auto& [kind, item, value] : tape) {
    if (!text.empty()) text += ' ';
    if (kind == TapeEntry::Kind::End) {
      text += ')';
      continue;
    }
    text += item.Name;
    if (item.Version != 0) text += '@' + std::to_string(item.Version);
    if (kind == TapeEntry::Kind::Begin) text += '(';
  }
  return text;
}

class TapeSerializer : public Serialization::Serializer {
 public:
  using Item = const Serialization::ItemDescriptor&;

  void WriteBool(Item i, bool v) override { Put(i, v); }
  void WriteByte(Item i, std::uint8_t v) override { Put(i, v); }
  void WriteGuid(Item i, const Common::Guid& v) override { Put(i, v); }
  void WriteError(Item i, const Common::Error& v) override { Put(i, std::tuple(v)); }
  void WriteString(Item i, const Common::String& v) override { Put(i, v); }
  void WriteUInt32(Item i, const std::uint32_t& v) override { Put(i, v); }
  void WriteDouble(Item i, const double& v) override { Put(i, v); }
  void WriteUInt64(Item i, const std::uint64_t& v) override { Put(i, v); }
  void WriteInt32(Item i, const std::int32_t& v) override { Put(i, v); }
  void WriteInt64(Item i, const std::int64_t& v) override { Put(i, v); }
  void WriteUtf8String(Item i, const std::string& v) override { Put(i, v); }
  void WriteInt16(Item i, const std::int16_t& v) override { Put(i, v); }
  void WriteUInt16(Item i, const std::uint16_t& v) override { Put(i, v); }
  void WriteBlob(Item i, const Serialization::Bytes& v) override { Put(i, v); }
  void WriteSharedBlob(Item i, const Serialization::SharedBytes& v) override { Put(i, v); }
  void GetBytes(Serialization::Bytes& out) override { out.clear(); }
  Serialization::SharedBytes GetSharedBytes() override { return {}; }
  Serialization::ItemDescriptor CurrentItem() override { return {}; }
  void BeginItem(Item i) override { tape.push_back({TapeEntry::Kind::Begin, i, {}}); }
  void EndItem(Item i) override { tape.push_back({TapeEntry::Kind::End, i, {}}); }
  void SetVersionContext(std::uint64_t version) override { version_ = version; }
  std::uint64_t GetVersionContext() override { return version_; }

  Tape tape;

 private:
  void Put(Item item, std::any value) {
    tape.push_back({TapeEntry::Kind::Value, item, std::move(value)});
  }

  std::uint64_t version_ = 0;
};

// Has its own form for containers: the elements directly inside the member's item.
class ContainerTapeSerializer final : public TapeSerializer,
                                      public Serialization::ContainerAwareSerializer {
 public:
  ContainerTapeSerializer() {
    Register("PN13Serialization24ContainerAwareSerializerE",
             static_cast<ContainerAwareSerializer*>(this));
  }

  void WriteContainer(Item item, Serialization::ContainerIterator& elements) override {
    BeginItem(item);
    for (; elements.HasNext(); elements.Advance()) elements.WriteCurrent(*this);
    EndItem(item);
  }
};

// Must be asked for exactly what is on the tape, in its order.
class TapeDeserializer : public Serialization::Deserializer {
 public:
  using Item = const Serialization::ItemDescriptor&;
  static constexpr Common::ErrorCode kOutOfStep = 0x7E570001;

  explicit TapeDeserializer(Tape tape) : tape_(std::move(tape)) {}

  bool AtEnd() const { return next_ == tape_.size(); }

  void ReadBool(Item i, bool& v) override { Get(i, v); }
  void ReadByte(Item i, std::uint8_t& v) override { Get(i, v); }
  void ReadGuid(Item i, Common::Guid& v) override { Get(i, v); }
  void ReadError(Item i, Common::Error& v) override {
    std::tie(v) = std::any_cast<std::tuple<Common::Error>>(Take(TapeEntry::Kind::Value, i).value);
  }
  void ReadString(Item i, Common::String& v) override { Get(i, v); }
  void ReadUInt32(Item i, std::uint32_t& v) override { Get(i, v); }
  void ReadDouble(Item i, double& v) override { Get(i, v); }
  void ReadUInt64(Item i, std::uint64_t& v) override { Get(i, v); }
  void ReadInt32(Item i, std::int32_t& v) override { Get(i, v); }
  void ReadInt64(Item i, std::int64_t& v) override { Get(i, v); }
  void ReadUtf8String(Item i, std::string& v) override { Get(i, v); }
  void ReadInt16(Item i, std::int16_t& v) override { Get(i, v); }
  void ReadUInt16(Item i, std::uint16_t& v) override { Get(i, v); }
  void ReadBlob(Item i, Serialization::Bytes& v) override { Get(i, v); }
  void ReadSharedBlob(Item i, Serialization::SharedBytes& v) override { Get(i, v); }
  Serialization::ItemDescriptor NextItemName() override { return tape_.at(next_).item; }
  void EnterItem(Item i) override { Take(TapeEntry::Kind::Begin, i); }
  void LeaveItem(Item i) override { Take(TapeEntry::Kind::End, i); }
  std::uint64_t GetSubjectVersion() override { return 0; }

 private:
  const TapeEntry& Take(TapeEntry::Kind kind, Item item) {
    if (AtEnd() || tape_[next_].kind != kind || tape_[next_].item.Name != item.Name) {
      throw MakeError(kOutOfStep);
    }
    return tape_[next_++];
  }

  template <class T>
  void Get(Item item, T& value) {
    value = std::any_cast<T>(Take(TapeEntry::Kind::Value, item).value);
  }

  const Tape tape_;
  std::size_t next_ = 0;
};

}  // namespace Testing
