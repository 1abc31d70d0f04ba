#pragma once

#include <cstdint>
#include <string>

#include "core/common/line_tag.h"
#include "enterprise/common/por/unit.h"
#include "enterprise/serialize/item_descriptor.h"

// The inside of the unit deserializer: one frame for each open item, and the steps between them.
namespace Por::Serialization::Detail {

inline constexpr Common::SourceFile kDeserializerSource{
    "enterprise/common/por/serialize/por_deserializer"};

struct ReadFrame {
  const View::Unit* unit = nullptr;  // Null only below a null root.
  std::uint64_t position = 0;        // The next element of a container.
  std::uint64_t count = 0;
  ::Serialization::ItemDescriptor item;
  bool polymorphic = false;
  bool class_id_announced = false;
  bool secret = false;  // The unit is a secret, or lies inside one.
  std::string path;     // For messages: the root's name and the properties on the way.
};

ReadFrame MakeRootFrame(const ::Serialization::ItemDescriptor& item, const View::Unit* root);

// Takes the step that the item's name selects. Stepping to an element moves `parent` on.
ReadFrame MakeChildFrame(const ::Serialization::ItemDescriptor& item, ReadFrame& parent);

// The unit of the first trait of that name, or null.
const View::Unit* FindTraitUnit(const View::Unit& unit, const Name& name);

}  // namespace Por::Serialization::Detail
