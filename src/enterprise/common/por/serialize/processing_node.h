#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/common/error.h"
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
  virtual ~ProcessingNode() = default;

  // Builds the unit, using the children up. Null when there is nothing to build it from.
  virtual UnitPtr TakeResult() = 0;

  // Receives a finished child.
  virtual void Process(const std::string& name, UnitPtr value) = 0;

  virtual const ItemDescriptor& Item() const = 0;

  // Hands the unit, with the traits of this item, to the parent. The root has none, and does
  // nothing.
  virtual void Finalize() = 0;
};

using NodePtr = std::unique_ptr<ProcessingNode>;

// `parent`, which is null for the root, and `factory` must outlive the node.
using NodeFactory = NodePtr (*)(ProcessingNode* parent, const ItemDescriptor& item,
                                Construction::UnitFactory& factory);

// For the item of a member, whose first content decides between the two. A bridge passes its last
// child through.
NodePtr CreateBridgeNode(ProcessingNode* parent, const ItemDescriptor& item,
                         Construction::UnitFactory& factory);
NodePtr CreateCompositeNode(ProcessingNode* parent, const ItemDescriptor& item,
                            Construction::UnitFactory& factory);

// Null for a name that is no category.
NodeFactory FindCategoryNode(std::string_view name);

// Adds the version and the meta-information of `item`.
void AddItemTraits(Construction::Unit& unit, const ItemDescriptor& item,
                   Construction::UnitFactory& factory);

Common::Error MakeNoValueError(const char* item_name);

}  // namespace Por::Serialization::Detail
