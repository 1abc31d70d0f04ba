#include "enterprise/common/por/serialize/por_deserializer.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/common/messages.h"
#include "enterprise/common/por/copy.h"
#include "enterprise/common/por/serialize/errors.h"
#include "enterprise/common/por/serialize/read_frame.h"
#include "enterprise/common/por/serialize/shape.h"
#include "enterprise/common/por/utils.h"
#include "enterprise/common/por/value_access.h"

namespace Por::Serialization {
namespace {

using Detail::ReadFrame;
using ::Serialization::ItemDescriptor;
using ::Serialization::SharedBytes;

[[noreturn]] void Fail(Common::MessageRef message, const char* function, std::uint32_t line) {
  throw Common::Error(Errors::DeserializationFailed, message,
                      Detail::kDeserializerSource.At(function, line));
}

class PORDeserializer final : public PorAwareDeserializer {
 public:
  using Item = const ItemDescriptor&;

  PORDeserializer(const View::Unit* root, std::uint64_t default_version,
                  Construction::UnitFactory& factory)
      : root_(root), default_version_(default_version), factory_(factory) {
    Register<PorAwareDeserializer>(this);
  }

  void ReadBool(Item item, bool& value) override { Read(item, value); }
  void ReadByte(Item item, std::uint8_t& value) override { Read(item, value); }
  void ReadGuid(Item item, Common::Guid& value) override { Read(item, value); }
  void ReadError(Item item, Common::Error& value) override { Read(item, value); }
  void ReadString(Item item, Common::String& value) override { Read(item, value); }
  void ReadUInt32(Item item, std::uint32_t& value) override { Read(item, value); }
  void ReadDouble(Item item, double& value) override { Read(item, value); }
  void ReadUInt64(Item item, std::uint64_t& value) override { Read(item, value); }
  void ReadInt32(Item item, std::int32_t& value) override { Read(item, value); }
  void ReadInt64(Item item, std::int64_t& value) override { Read(item, value); }
  void ReadInt16(Item item, std::int16_t& value) override { Read(item, value); }
  void ReadUInt16(Item item, std::uint16_t& value) override { Read(item, value); }
  void ReadBlob(Item item, Bytes& value) override { Read(item, value); }

  void ReadUtf8String(Item item, std::string& value) override {
    value = Common::ToUtf8(Util::GetValue<Common::String>(AcquireUnit(item)));
  }

  void ReadSharedBlob(Item item, SharedBytes& value) override {
    const Bytes& bytes = Util::GetValue<Bytes>(AcquireUnit(item));
    SharedBytes copy{.data = {}, .size = bytes.size()};
    if (!bytes.empty()) copy.data.reset(new std::uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), copy.data.get());
    value = std::move(copy);
  }

  void ReadUnit(Item item, std::unique_ptr<View::Unit>& unit) override { unit = Copy(item); }
  void ReadUnit(Item item, std::unique_ptr<Modification::Unit>& unit) override {
    unit = Copy(item);
  }
  void ReadUnit(Item item, UnitPtr& unit) override { unit = Copy(item); }

  Construction::UnitFactory& GetUnitFactory() override { return factory_; }

  ItemDescriptor NextItemName() override {
    if (frames_.empty()) Fail(Messages::PorInternalError, "NextItemName", __LINE__);
    ReadFrame& frame = frames_.back();
    if (frame.position < frame.count) return ItemDescriptor(SerializationCategory::kItem);
    if (frame.polymorphic && !std::exchange(frame.class_id_announced, true)) {
      return ::Serialization::kClassIdItem;
    }
    return frame.item;
  }

  void EnterItem(Item item) override {
    frames_.push_back(frames_.empty() ? Detail::MakeRootFrame(item, root_)
                                      : Detail::MakeChildFrame(item, frames_.back()));
  }

  void LeaveItem(Item) override {
    if (frames_.empty()) Fail(Messages::PorInternalError, "LeaveItem", __LINE__);
    frames_.pop_back();
  }

  std::uint64_t GetSubjectVersion() override {
    if (frames_.empty()) return default_version_;
    const View::Unit* const unit = frames_.back().unit;
    if (!unit) Fail(Messages::NoSubjectVersion, "GetSubjectVersion", 711);
    const View::Unit* const version = Detail::FindTraitUnit(*unit, kVersionTrait);
    return version ? Util::GetValueOr<std::uint64_t>(*version, default_version_) : default_version_;
  }

 private:
  const View::Unit& AcquireUnit(Item item) {
    const View::Unit* const unit =
        frames_.empty() ? root_ : Detail::MakeChildFrame(item, frames_.back()).unit;
    if (!unit) Fail(Messages::NoSourceObject, "AcquireUnit", 527);
    return *unit;
  }

  template <DataType T>
  void Read(Item item, T& value) {
    value = Util::GetValue<T>(AcquireUnit(item));
  }

  UnitPtr Copy(Item item) {
    const View::Unit& unit = AcquireUnit(item);
    return Util::HasTrait(unit, kIsEmptyTrait) ? nullptr : Util::CopyUnit(unit, factory_);
  }

  std::vector<ReadFrame> frames_;  // Innermost last.
  const View::Unit* const root_;
  const std::uint64_t default_version_;
  Construction::UnitFactory& factory_;
};

}  // namespace

std::unique_ptr<PorAwareDeserializer> CreatePorDeserializer(const View::Unit* root,
                                                            std::uint64_t default_version,
                                                            Construction::UnitFactory& factory) {
  return std::make_unique<PORDeserializer>(root, default_version, factory);
}

}  // namespace Por::Serialization
