#pragma once

#include <algorithm>
#include <string_view>

namespace Common {

// Removes what comes before the first `separator`, or all of `text`, and returns it. The separator
// is removed too.
template <class Char>
constexpr std::basic_string_view<Char> TakeToken(std::basic_string_view<Char>& text,
                                                 Char separator) {
  const auto token = text.substr(0, text.find(separator));
  text.remove_prefix(std::min(token.size() + 1, text.size()));
  return token;
}

}  // namespace Common
