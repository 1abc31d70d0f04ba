#include "enterprise/common/por/serialize/processing_node.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/common/format_message.h"
#include "core/common/messages.h"
#include "core/common/safe_assert.h"
#include "enterprise/common/por/array_utils.h"
#include "enterprise/common/por/serialize/errors.h"
#include "enterprise/common/por/serialize/shape.h"
#include "enterprise/common/por/utils.h"

namespace Por::Serialization::Detail {
namespace {

namespace Category = SerializationCategory;
using Construction::UnitFactory;

struct NamedAutoPtrHolder {
  std::string name;
  UnitPtr unit;
};

// What every node has and does, whatever shape it builds.
class SimpleNode : public ProcessingNode {
 public:
  SimpleNode(ProcessingNode* parent, ItemDescriptor item, UnitFactory& factory)
      : factory_(factory), parent_(parent), item_(std::move(item)) {}

  const ItemDescriptor& Item() const final { return item_; }

  void Finalize() final {
    if (!parent_) return;
    UnitPtr unit = TakeResult();
    if (!unit) throw MakeNoValueError(item_.Name.c_str());
    AddItemTraits(*unit, item_, factory_);
    parent_->Process(item_.Name, std::move(unit));
  }

 protected:
  UnitFactory& factory_;

 private:
  ProcessingNode* const parent_;
  const ItemDescriptor item_;
};

class BridgeNode final : public SimpleNode {
 public:
  using SimpleNode::SimpleNode;

  void Process(const std::string&, UnitPtr value) override { result_ = std::move(value); }
  UnitPtr TakeResult() override { return std::move(result_); }

 private:
  UnitPtr result_;
};

class CompositeNode final : public SimpleNode {
 public:
  using SimpleNode::SimpleNode;

  void Process(const std::string& name, UnitPtr value) override {
    if (!value) Common::SafeAssert("value.get()", kSerializerSource, 176);
    children_.push_back({name, std::move(value)});
  }

  UnitPtr TakeResult() override {
    if (UnitPtr object = TakePolymorphicObject()) return object;
    UnitPtr composite = factory_.CreateComposite();
    for (auto& [name, unit] : children_) {
      Util::AddProperty(*composite, Name(name), std::move(unit), factory_);
    }
    return composite;
  }

 private:
  UnitPtr TakePolymorphicObject() {
    if (children_.size() != 2) return nullptr;
    NamedAutoPtrHolder* class_id = &children_[0];
    NamedAutoPtrHolder* object = &children_[1];
    if (class_id->name != Category::kClassId) std::swap(class_id, object);
    if (class_id->name != Category::kClassId || object->name != Category::kObject) return nullptr;
    if (!object->unit || !Util::IsComposite(*object->unit)) return nullptr;

    Util::AddTrait(*object->unit, kIsPolymorphTrait, std::move(class_id->unit), factory_);
    return std::move(object->unit);
  }

  std::vector<NamedAutoPtrHolder> children_;
};

// A node whose item is named after a category.
class CategoryNode : public SimpleNode {
 public:
  using SimpleNode::SimpleNode;

 protected:
  // `unit`, or nil in place of none, with the category as the value of `trait`.
  UnitPtr Marked(UnitPtr unit, const Name& trait) {
    if (!unit) unit = factory_.CreateNil();
    Util::AddTrait(*unit, trait, factory_.CreateString(Common::FromUtf8(Item().Name)), factory_);
    return unit;
  }

  [[noreturn]] void RejectChild(Common::MessageRef message, const std::string& name,
                                std::uint32_t line) const {
    throw Common::Error(
        Errors::SerializationFailed,
        Common::FormatMessage(message, {Common::FromUtf8(Item().Name), Common::FromUtf8(name)}),
        kSerializerSource.At("Process", line));
  }
};

class ContainerNode final : public CategoryNode {
 public:
  using CategoryNode::CategoryNode;

  void Process(const std::string&, UnitPtr value) override {
    if (!value) Common::SafeAssert("value.get()", kSerializerSource, 170);
    elements_.push_back(std::move(value));
  }

  UnitPtr TakeResult() override {
    UnitPtr array = Marked(factory_.CreateArray(), kIsContainerTrait);
    for (UnitPtr& element : elements_) AppendArrayElement(*array, std::move(element));
    return array;
  }

 private:
  std::vector<UnitPtr> elements_;
};

class RawPtrNode final : public CategoryNode {
 public:
  using CategoryNode::CategoryNode;

  void Process(const std::string& name, UnitPtr value) override {
    if (name == Category::kPtrMark) {
      mark_ = std::move(value);
    } else if (name == Category::kPtrValue) {
      value_ = std::move(value);
    } else {
      RejectChild(Messages::UnrecognizedPointerNode, name, 414);
    }
  }

  UnitPtr TakeResult() override {
    UnitPtr unit = Marked(std::move(value_), kIsReferenceTrait);
    Util::AddTrait(*unit, Category::kPtrMark, std::move(mark_), factory_);
    return unit;
  }

 private:
  UnitPtr mark_;
  UnitPtr value_;
};

class SmartPtrNode final : public CategoryNode {
 public:
  using CategoryNode::CategoryNode;

  void Process(const std::string& name, UnitPtr value) override {
    (name == Category::kClassId ? class_id_ : value_) = std::move(value);
  }

  UnitPtr TakeResult() override {
    UnitPtr unit = Marked(std::move(value_), kIsReferenceTrait);
    if (class_id_) Util::AddTrait(*unit, kIsPolymorphTrait, std::move(class_id_), factory_);
    return unit;
  }

 private:
  UnitPtr class_id_;
  UnitPtr value_;
};

class OptionalTypeNode final : public CategoryNode {
 public:
  using CategoryNode::CategoryNode;

  void Process(const std::string& name, UnitPtr value) override {
    if (name == Category::kIsNull || name == Category::kIsInit) {
      presence_ = {name, std::move(value)};
    } else if (name == Category::kValue) {
      const bool nested = value && Util::HasTrait(*value, kIsOptionalTrait);
      value_ = nested ? Wrap(std::move(value)) : std::move(value);
    } else {
      RejectChild(Messages::UnrecognizedOptionalNode, name, 521);
    }
  }

  UnitPtr TakeResult() override {
    UnitPtr unit = Marked(std::move(value_), kIsOptionalTrait);
    Util::AddTrait(*unit, Name(presence_.name), std::move(presence_.unit), factory_);
    return unit;
  }

 private:
  // On one unit, the traits of the inner and the outer optional could not be told apart.
  UnitPtr Wrap(UnitPtr inner) {
    UnitPtr wrapper = factory_.CreateComposite();
    Util::AddProperty(*wrapper, Category::kValue, std::move(inner), factory_);
    Util::AddNilTrait(*wrapper, kIsRecursiveTrait, factory_);
    return wrapper;
  }

  NamedAutoPtrHolder presence_;
  UnitPtr value_;
};

template <class Node>
NodePtr CreateNode(ProcessingNode* parent, const ItemDescriptor& item, UnitFactory& factory) {
  return std::make_unique<Node>(parent, item, factory);
}

constexpr auto BuildNodeFactoryRegistry() {
  return std::to_array<std::pair<std::string_view, NodeFactory>>({
      {Category::kVector, CreateNode<ContainerNode>},
      {Category::kMap, CreateNode<ContainerNode>},
      {Category::kMultimap, CreateNode<ContainerNode>},
      {Category::kSet, CreateNode<ContainerNode>},
      {Category::kList, CreateNode<ContainerNode>},
      {Category::kRawPtr, CreateNode<RawPtrNode>},
      {Category::kSharedPtr, CreateNode<SmartPtrNode>},
      {Category::kAutoPtr, CreateNode<SmartPtrNode>},
      {Category::kOptionalType, CreateNode<OptionalTypeNode>},
      {Category::kOptional, CreateNode<OptionalTypeNode>},
      {Category::kCheckedType, CreateNode<OptionalTypeNode>},
  });
}

// Null for an unknown kind, which the factory then refuses as a trait.
UnitPtr CreateTraitValue(const ::Serialization::MetaInfoTrait& trait, UnitFactory& factory) {
  const std::string_view kind = trait.ValueKind ? trait.ValueKind : "";
  if (kind == ::Serialization::kStringValue) {
    return factory.CreateString(Common::FromUtf8(trait.Value));
  }
  if (kind == ::Serialization::kNilValue) return factory.CreateNil();
  Common::SafeAssert("false && \"Unknown trait value type!\"", kSerializerSource, 151);
  return nullptr;
}

}  // namespace

NodePtr CreateBridgeNode(ProcessingNode* parent, const ItemDescriptor& item, UnitFactory& factory) {
  return CreateNode<BridgeNode>(parent, item, factory);
}

NodePtr CreateCompositeNode(ProcessingNode* parent, const ItemDescriptor& item,
                            UnitFactory& factory) {
  return CreateNode<CompositeNode>(parent, item, factory);
}

NodeFactory FindCategoryNode(std::string_view name) {
  static constexpr auto kRegistry = BuildNodeFactoryRegistry();
  for (const auto& [category, create] : kRegistry) {
    if (category == name) return create;
  }
  return nullptr;
}

void AddItemTraits(Construction::Unit& unit, const ItemDescriptor& item, UnitFactory& factory) {
  if (item.Version != 0) {
    Util::AddTrait(unit, kVersionTrait, factory.CreateQWord(item.Version), factory);
  }
  for (const auto* list : {item.MetaInfo.get(), item.MemberMetaInfo.get()}) {
    if (!list) continue;
    for (const ::Serialization::MetaInfoTrait& trait : *list) {
      Util::AddTrait(unit, Name(std::string(trait.Name)), CreateTraitValue(trait, factory),
                     factory);
    }
  }
}

Common::Error MakeNoValueError(const char* item_name) {
  return {Errors::SerializationFailed, Common::FormatMessageOneArg(Messages::NoValueSet, item_name),
          kSerializerSource.At("Finalize", 214)};
}

}  // namespace Por::Serialization::Detail
