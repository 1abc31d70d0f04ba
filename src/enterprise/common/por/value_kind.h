#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/text.h"

// The kinds of value that a unit can hold, and the one list of types behind them.
namespace Por {

// The codes are stored in blobs, order units of different kinds and number the visitors' slots.
enum class ValueKind : std::uint32_t {
  Nil,
  Boolean,
  Byte,
  SByte,
  Word,
  SWord,
  DWord,
  SDWord,
  QWord,
  SQWord,
  Double,
  Blob,
  Guid,
  String,
  Error,
  Array,
  Composite,
  None,  // Not a kind: the answer for a unit that visits nothing.
};

using Bytes = std::vector<std::uint8_t>;

// What the kinds from Boolean to Error hold, in kind order.
using DataTypes = std::tuple<bool, std::uint8_t, std::int8_t, std::uint16_t, std::int16_t,
                             std::uint32_t, std::int32_t, std::uint64_t, std::int64_t, double,
                             Bytes, Common::Guid, Common::String, Common::Error>;

namespace Detail {

// The place of T in the list, or the list's length.
template <class T, class... Types>
constexpr std::size_t IndexOf(std::type_identity<std::tuple<Types...>>) {
  std::size_t index = 0;
  (void)((!std::is_same_v<T, Types> && ++index) && ...);
  return index;
}

template <class T>
inline constexpr std::size_t kDataIndex = IndexOf<T>(std::type_identity<DataTypes>());

}  // namespace Detail

// Exactly one of DataTypes: nothing is ever converted between kinds.
template <class T>
concept DataType = Detail::kDataIndex<T> < std::tuple_size_v<DataTypes>;

template <class T>
concept ScalarType = DataType<T> && std::is_arithmetic_v<T>;

template <DataType T>
inline constexpr ValueKind kKindOf = static_cast<ValueKind>(Detail::kDataIndex<T> + 1);

// How the interfaces pass a T: a scalar by value, a complex value by reference.
template <DataType T>
using Passed = std::conditional_t<ScalarType<T>, T, const T&>;

// Of one choice per data type, given in kind order, the one for T. It lets generic code reach the
// interfaces that have a differently named operation for each kind.
template <DataType T, class... Choices>
constexpr auto SelectByType(Choices... choices) {
  static_assert(sizeof...(Choices) == std::tuple_size_v<DataTypes>);
  return std::get<Detail::kDataIndex<T>>(std::tuple(choices...));
}

// Calls `action(std::type_identity<T>())` for each data type, in kind order.
template <class Action>
constexpr void ForEachDataType(Action&& action) {
  [&]<class... Types>(std::type_identity<std::tuple<Types...>>) {
    (action(std::type_identity<Types>()), ...);
  }(std::type_identity<DataTypes>());
}

// The same for the data type of `kind` alone. Answers false when that kind has none.
template <class Action>
constexpr bool WithDataType(ValueKind kind, Action&& action) {
  ForEachDataType([&]<class T>(std::type_identity<T> type) {
    if (kind == kKindOf<T>) action(type);
  });
  return kind > ValueKind::Nil && kind < ValueKind::Array;
}

}  // namespace Por
