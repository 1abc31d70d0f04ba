#pragma once

#include <concepts>
#include <map>
#include <set>
#include <type_traits>
#include <vector>

#include "core/common/error.h"
#include "core/common/fixed_string.h"
#include "enterprise/common/por/plain_object.h"
#include "enterprise/common/por/serialize/base_object.h"
#include "enterprise/common/por/serialize/por_deserializer.h"
#include "enterprise/common/por/serialize/por_serializer.h"
#include "enterprise/common/por/unit_builder.h"
#include "enterprise/common/por/value_access.h"
#include "enterprise/serialize/containers.h"

// The keys of a data object: how a value of each kind is declared, read and written.
namespace DataContracts {

// A property and the type of its value: a text, number, flag or bytes, a nested data object, a
// standard container, a record with a Serialization::Codec, or one of the two placeholders below.
template <Common::FixedString Name, class T>
struct Key {
  using Value = T;
  static constexpr const auto& kName = Name.text;
};

template <class... Keys>
struct KeyList {};

// Values that this library only declares and passes on.
struct AnyUnit;
struct AnyContainer;

namespace Detail {

template <class T>
inline constexpr bool kIsContainer = std::is_same_v<T, AnyContainer>;
template <class T>
inline constexpr bool kIsContainer<std::vector<T>> = true;
template <class T>
inline constexpr bool kIsContainer<std::set<T>> = true;
template <class K, class T>
inline constexpr bool kIsContainer<std::map<K, T>> = true;

template <class T>
concept NestedObject = std::derived_from<T, Por::BaseObject>;

template <class T>
concept MapOfObjects = NestedObject<typename T::mapped_type>;

template <class T>
void DeclareKey(const Por::Util::UnitBuilderHandle& builder, const Por::Name& key) {
  builder.BeginProperty(key);
  if constexpr (Por::DataType<T>) {
    builder.Value(T());
  } else if constexpr (kIsContainer<T>) {
    builder.Array();
  } else if constexpr (std::is_same_v<T, AnyUnit>) {
    builder.Nil();
  } else if constexpr (NestedObject<T>) {
    T::DeclareType(builder.Composite());
  } else {
    builder.Append(*Por::Serialization::SerializeToUnit(T(), builder.Factory()));
  }
  builder.BeginTrait(Por::kNilTrait).Nil().End().End();
}

bool HasKey(const Por::BaseObject& object, const Por::Name& key);

// The property's unit, without its "Nil" mark from now on. Null when there is none.
Por::Construction::Unit* OpenKey(const Por::BaseObject& object, const Por::Name& key);

// The same for a getter, which needs the object's whole state and reports a missing property.
Por::Construction::Unit* OpenKeyToRead(const Por::BaseObject& object, const Por::Name& key);

// Adds the property, or puts `unit` in its place and gives it the traits of the one that it
// replaces.
void ReplaceKey(const Por::BaseObject& object, const Por::Name& key, Por::UnitPtr unit);

// A container or record is a copy: changing it, or an object in it, leaves `object` as it is.
template <class T>
T Deserialize(const Por::BaseObject& object, const Por::View::Unit& unit) {
  using Por::Serialization::DeserializeFromUnit;
  if constexpr (MapOfObjects<T>) {
    using Stored = std::map<typename T::key_type, Por::Serialization::StoredObject>;
    T objects;
    for (const auto& [key, stored] : DeserializeFromUnit<Stored>(unit, object.Factory())) {
      objects.emplace(key, Por::ObjectState::ForBranch(stored.unit, stored.unit.get(),
                                                       object.Factory(), &object.Handler()));
    }
    return objects;
  } else {
    return DeserializeFromUnit<T>(unit, object.Factory());
  }
}

template <class T>
T GetKey(const Por::BaseObject& object, const Por::Name& key) {
  Por::Construction::Unit* const unit = OpenKeyToRead(object, key);
  Por::ErrorHandler& handler = object.Handler();
  if constexpr (Por::DataType<T>) {
    return unit ? Por::Util::GetValueOrReport<T>(*unit, handler, key, T()) : T();
  } else if constexpr (NestedObject<T>) {
    return unit ? T(Por::ObjectState::ForBranch(object.Root(), unit, object.Factory(), &handler))
                : T::CreateDefault(object.Factory());
  } else {
    try {
      if (unit) return Deserialize<T>(object, *unit);
    } catch (const Common::Error& error) {
      handler.PropertyProcessingError(key, error);
    }
    return T();
  }
}

template <class T>
void SetKey(const Por::BaseObject& object, const Por::Name& key, const T& value) {
  Por::Construction::Unit* const unit = OpenKey(object, key);
  if constexpr (!Por::DataType<T>) {
    ReplaceKey(object, key, Por::Serialization::SerializeToUnit(value, object.Factory()));
  } else if (unit) {
    Por::Util::SetValue(*unit, value);
  } else {
    ReplaceKey(object, key, object.Factory().Create(value));
  }
}

// The key of that name in a list, by its type. There is none for a name that the list lacks.
template <Common::FixedString Name, class List>
struct FindKey;
template <Common::FixedString Name, class T, class... Others>
struct FindKey<Name, KeyList<Key<Name, T>, Others...>> : Key<Name, T> {};
template <Common::FixedString Name, class First, class... Others>
struct FindKey<Name, KeyList<First, Others...>> : FindKey<Name, KeyList<Others...>> {};

}  // namespace Detail
}  // namespace DataContracts
