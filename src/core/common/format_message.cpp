#include "core/common/format_message.h"

#include <algorithm>
#include <limits>
#include <span>

namespace Common {

std::uint32_t ParseDecimal(StringView digits) {
  constexpr std::size_t kMaxDigits = 63;
  constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t value = 0;
  for (const char16_t digit : digits.substr(0, kMaxDigits)) {
    value = std::min(value * 10 + (digit - u'0'), kLargest);
  }
  return static_cast<std::uint32_t>(value);
}

std::optional<Placeholder> FindPlaceholder(StringView text, std::size_t start) {
  const auto is_digit = [](char16_t unit) { return unit >= u'0' && unit <= u'9'; };
  for (std::size_t open = text.find(u'{', start); open != StringView::npos;) {
    std::size_t close = open + 1;
    while (close < text.size() && is_digit(text[close])) ++close;
    if (close == text.size()) break;
    const StringView digits = text.substr(open + 1, close - open - 1);
    if (!digits.empty() && text[close] == u'}') {
      return Placeholder{open, digits.size() + 2, ParseDecimal(digits)};
    }
    open = text.find(u'{', close);
  }
  return std::nullopt;
}

namespace {

String Format(StringView text, std::span<const String> arguments) {
  std::size_t size = text.size();
  for (const String& argument : arguments) size += argument.size();
  String result;
  result.reserve(size);
  while (const std::optional<Placeholder> placeholder = FindPlaceholder(text, 0)) {
    if (placeholder->index >= arguments.size()) break;
    result.append(text.substr(0, placeholder->position)).append(arguments[placeholder->index]);
    text.remove_prefix(placeholder->position + placeholder->length);
  }
  result.append(text);
  return result;
}

}  // namespace

String FormatMessage(StringView text, const std::vector<String>& arguments) {
  return Format(text, arguments);
}

String FormatMessage(MessageRef message, const std::vector<String>& arguments) {
  return FormatMessage(GetMessageText(message), arguments);
}

String FormatMessageOneArg(const char16_t* text, const char* argument) {
  const String wide = FromUtf8(argument);
  return Format(text, {&wide, 1});
}

String FormatMessageOneArg(MessageRef message, const char* argument) {
  return FormatMessageOneArg(GetMessageText(message), argument);
}

}  // namespace Common
