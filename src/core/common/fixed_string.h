#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace Common {

// A string literal that can be a template argument.
template <std::size_t Size>
struct FixedString {
  constexpr FixedString(const char (&literal)[Size]) { std::copy_n(literal, Size, text); }
  constexpr std::string_view View() const { return {text, Size - 1}; }

  char text[Size]{};
};

}  // namespace Common
