#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/common/message_catalogue.h"
#include "core/common/text.h"

namespace Common {

// Replaces "{0}", "{1}" ... by the arguments, whose own text is never searched. The first
// placeholder without an argument stays as it is, and so does everything after it.
String FormatMessage(StringView text, const std::vector<String>& arguments);
String FormatMessage(MessageRef message, const std::vector<String>& arguments);

// The same with one UTF-8 argument. `text` must not be null.
String FormatMessageOneArg(const char16_t* text, const char* argument);
String FormatMessageOneArg(MessageRef message, const char* argument);

struct Placeholder {
  std::size_t position;
  std::size_t length;  // Braces included.
  std::uint32_t index;
};

// The first placeholder at or after `start`.
std::optional<Placeholder> FindPlaceholder(StringView text, std::size_t start);

// The number that the first 63 digits give, or the largest 32-bit value when it is larger.
std::uint32_t ParseDecimal(StringView digits);

}  // namespace Common
