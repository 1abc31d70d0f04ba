#include "enterprise/common/por/serialize/por_serializer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/messages.h"
#include "enterprise/common/por/copy.h"
#include "enterprise/common/por/serialize/errors.h"
#include "enterprise/common/por/serialize/processing_node.h"
#include "enterprise/common/por/serialize/shape.h"
#include "enterprise/common/por/utils.h"

namespace Por::Serialization {
namespace {

using ::Serialization::ItemDescriptor;
using ::Serialization::SharedBytes;

class PORSerializer final : public PorAwareSerializer {
 public:
  using Item = const ItemDescriptor&;

  PORSerializer(Construction::UnitFactory& factory, UnitPtr& result)
      : root_(Detail::CreateBridgeNode(nullptr, {}, factory)), result_(result), factory_(factory) {
    Register<PorAwareSerializer>(this);
  }

  void WriteBool(Item item, bool value) override { Write(item, value); }
  void WriteByte(Item item, std::uint8_t value) override { Write(item, value); }
  void WriteGuid(Item item, const Common::Guid& value) override { Write(item, value); }
  void WriteError(Item item, const Common::Error& value) override { Write(item, value); }
  void WriteString(Item item, const Common::String& value) override { Write(item, value); }
  void WriteUInt32(Item item, const std::uint32_t& value) override { Write(item, value); }
  void WriteDouble(Item item, const double& value) override { Write(item, value); }
  void WriteUInt64(Item item, const std::uint64_t& value) override { Write(item, value); }
  void WriteInt32(Item item, const std::int32_t& value) override { Write(item, value); }
  void WriteInt64(Item item, const std::int64_t& value) override { Write(item, value); }
  void WriteInt16(Item item, const std::int16_t& value) override { Write(item, value); }
  void WriteUInt16(Item item, const std::uint16_t& value) override { Write(item, value); }
  void WriteBlob(Item item, const Bytes& value) override { Write(item, value); }

  void WriteUtf8String(Item item, const std::string& value) override {
    Write(item, Common::FromUtf8(value));
  }

  void WriteSharedBlob(Item item, const SharedBytes& value) override {
    Write(item, Bytes(value.data.get(), value.data.get() + value.size));
  }

  void WriteUnit(Item item, const View::Unit* unit) override {
    UnitPtr copy = unit ? Util::CopyUnit(*unit, factory_) : factory_.CreateNil();
    if (!unit) Util::AddNilTrait(*copy, kIsEmptyTrait, factory_);
    Deliver(item, std::move(copy));
  }

  void GetBytes(Bytes& out) override { out.clear(); }
  SharedBytes GetSharedBytes() override { return {}; }

  ItemDescriptor CurrentItem() override {
    if (pending_) return *pending_;
    if (nodes_.empty()) {
      throw Common::Error(Errors::SerializationFailed, Messages::PorInternalError,
                          Detail::kSerializerSource.At("CurrentItem", __LINE__));
    }
    return nodes_.back()->Item();
  }

  void BeginItem(Item item) override {
    if (const Detail::NodeFactory create = Detail::FindCategoryNode(item.Name)) {
      PushPending(Detail::CreateBridgeNode);
      nodes_.push_back(create(&Top(), item, factory_));
    } else {
      PushPending(Detail::CreateCompositeNode);
      pending_ = item;
    }
  }

  void EndItem(Item) override {
    PushPending(Detail::CreateCompositeNode);
    if (!nodes_.empty()) {
      nodes_.back()->Finalize();
      nodes_.pop_back();
    }
    if (nodes_.empty()) result_ = root_->TakeResult();
  }

  void SetVersionContext(std::uint64_t version) override { version_context_ = version; }
  std::uint64_t GetVersionContext() override { return version_context_; }

 private:
  template <DataType T>
  void Write(Item item, const T& value) {
    Deliver(item, factory_.Create(value));
  }

  void Deliver(Item item, UnitPtr unit) {
    if (unit) Detail::AddItemTraits(*unit, item, factory_);
    PushPending(item.Name.empty() ? Detail::CreateBridgeNode : Detail::CreateCompositeNode);
    if (nodes_.empty()) {
      result_ = std::move(unit);
    } else {
      nodes_.back()->Process(item.Name, std::move(unit));
    }
  }

  void PushPending(Detail::NodeFactory create) {
    if (!pending_) return;
    nodes_.push_back(create(&Top(), *pending_, factory_));
    pending_.reset();
  }

  Detail::ProcessingNode& Top() { return nodes_.empty() ? *root_ : *nodes_.back(); }

  const Detail::NodePtr root_;          // The parent of the outermost.
  std::vector<Detail::NodePtr> nodes_;  // Innermost last.
  // A member's item gets its node only when its first content tells which one it needs.
  std::optional<ItemDescriptor> pending_;
  UnitPtr& result_;
  Construction::UnitFactory& factory_;
  std::uint64_t version_context_ = 0;
};

}  // namespace

std::unique_ptr<PorAwareSerializer> CreatePorSerializer(Construction::UnitFactory& factory,
                                                        UnitPtr* result) {
  result->reset();
  return std::make_unique<PORSerializer>(factory, *result);
}

UnitPtr CheckSerialized(UnitPtr result) {
  if (!result) throw Detail::MakeNoValueError(::Serialization::kRootItem);
  return result;
}

}  // namespace Por::Serialization
