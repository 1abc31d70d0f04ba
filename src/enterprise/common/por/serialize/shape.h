#pragma once

#include "enterprise/serialize/category.h"

// The unit that stands for a serialized item depends on the item's name and on what it holds:
//
//   named members      a composite with a property for each
//   ClassID, Object    the object's composite, with [IsPolymorph = the class id]
//   one unnamed value  that value's unit; likewise for one item of a category below
//   a container        an array, with [IsContainer = the category]
//   a pointer          the target or nil, with [IsReference = the category]; a raw one also has
//                      [ptr_mark], an owning one may have [IsPolymorph]
//   an optional        the value or nil, with [IsOptional = the category] and [is_init] or
//                      [is_null]; a value that is itself optional is wrapped in a composite with
//                      [IsRecursive] and the one property "value"
//
// Every unit also gets [Version], unless that is 0, and the item's meta-information as traits.
namespace Por::Serialization {

namespace SerializationCategory = ::Serialization::Category;

inline constexpr char kIsContainerTrait[] = "IsContainer";
inline constexpr char kIsReferenceTrait[] = "IsReference";
inline constexpr char kIsOptionalTrait[] = "IsOptional";
inline constexpr char kIsPolymorphTrait[] = "IsPolymorph";
inline constexpr char kIsRecursiveTrait[] = "IsRecursive";
inline constexpr char kVersionTrait[] = "Version";

// On the nil unit that stands for a null one.
inline constexpr char kIsEmptyTrait[] = "IsEmpty";

}  // namespace Por::Serialization
