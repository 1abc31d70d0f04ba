#pragma once

#include <compare>

namespace Por::Util::Detail {

// -1, 0 or +1. What is unordered, a NaN on either side, gives +1.
template <class T>
constexpr int ThreeWay(const T& a, const T& b) {
  const auto order = a <=> b;
  return std::is_lt(order) ? -1 : std::is_eq(order) ? 0 : 1;
}

}  // namespace Por::Util::Detail
