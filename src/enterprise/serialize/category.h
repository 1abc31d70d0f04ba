#pragma once

// The item names that have a fixed meaning. They select the shape that a serializer writes and the
// step that a deserializer takes; every other name is a member's.
namespace Serialization::Category {

// Containers, and each of their elements.
inline constexpr char kVector[] = "vector";
inline constexpr char kMap[] = "map";
inline constexpr char kMultimap[] = "multimap";
inline constexpr char kSet[] = "set";
inline constexpr char kList[] = "list";
inline constexpr char kItem[] = "item";

// Pointers, and the value and identity mark of a raw one.
inline constexpr char kAutoPtr[] = "auto_ptr";
inline constexpr char kRawPtr[] = "raw_ptr";
inline constexpr char kSharedPtr[] = "shared_ptr";
inline constexpr char kPtrValue[] = "ptr_value";
inline constexpr char kPtrMark[] = "ptr_mark";

// The two children of a polymorphic object.
inline constexpr char kClassId[] = "ClassID";
inline constexpr char kObject[] = "Object";

// Optional values, their presence flags and their value.
inline constexpr char kOptionalType[] = "optional_type";
inline constexpr char kIsNull[] = "is_null";
inline constexpr char kOptional[] = "optional";
inline constexpr char kIsInit[] = "is_init";
inline constexpr char kCheckedType[] = "checked_type";
inline constexpr char kValue[] = "value";

}  // namespace Serialization::Category
