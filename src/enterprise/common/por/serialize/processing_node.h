#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/common/line_tag.h"
#include "core/common/non_copyable.h"
#include "enterprise/common/por/unit.h"
#include "enterprise/common/por/unit_factory.h"
#include "enterprise/serialize/item_descriptor.h"

// The inside of the unit serializer: one node for each open item, of the class that builds its
// shape.
namespace Por::Serialization::Detail {

using ::Serialization::ItemDescriptor;

inline constexpr Common::SourceFile kSerializerSource{
    "enterprise/common/por/serialize/por_serializer"};

// Collects the units of an item's children, and builds the item's own unit from them.
class ProcessingNode : Common::NonCopyable {
 public:
  ProcessingNode(ItemDescriptor item, Construction::UnitFactory& factory)
      : factory_(factory), item_(std::move(item)) {}
  virtual ~ProcessingNode() = default;

  const ItemDescriptor& Item() const { return item_; }

  // Receives a finished child.
  virtual void Process(const std::string& name, UnitPtr value) = 0;

  // Builds the unit, using the children up. Null when there is nothing to build it from.
  virtual UnitPtr TakeResult() = 0;

  // Hands the unit, with the traits of this item, to `parent`.
  void Finalize(ProcessingNode& parent);

 protected:
  Construction::UnitFactory& factory_;

 private:
  const ItemDescriptor item_;
};

// Passes its last child through.
class BridgeNode final : public ProcessingNode {
 public:
  using ProcessingNode::ProcessingNode;

  void Process(const std::string&, UnitPtr value) override { result_ = std::move(value); }
  UnitPtr TakeResult() override { return std::move(result_); }

 private:
  UnitPtr result_;
};

using NodeFactory = std::unique_ptr<ProcessingNode> (*)(const ItemDescriptor& item,
                                                        Construction::UnitFactory& factory);

// For the item of a member, whose first content decides between the two.
extern const NodeFactory kCreateBridgeNode;
extern const NodeFactory kCreateCompositeNode;

// Null for a name that is no category.
NodeFactory FindCategoryNode(std::string_view name);

// Adds the version and the meta-information of `item`.
void AddItemTraits(Construction::Unit& unit, const ItemDescriptor& item,
                   Construction::UnitFactory& factory);

Common::Error MakeNoValueError(const char* item_name);

}  // namespace Por::Serialization::Detail
