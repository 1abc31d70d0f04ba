#include "core/common/format_message.h"

#include <algorithm>
#include <limits>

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
  for (std::size_t open = text.find(u'{', start); open != StringView::npos;) {
    const std::size_t close = text.find_first_not_of(u"0123456789", open + 1);
    if (close == StringView::npos) break;
    const StringView digits = text.substr(open + 1, close - open - 1);
    if (!digits.empty() && text[close] == u'}') {
      return Placeholder{open, digits.size() + 2, ParseDecimal(digits)};
    }
    open = text.find(u'{', close);
  }
  return std::nullopt;
}

String FormatMessage(StringView text, const std::vector<String>& arguments) {
  String result;
  while (const std::optional<Placeholder> placeholder = FindPlaceholder(text, 0)) {
    if (placeholder->index >= arguments.size()) break;
    result.append(text.substr(0, placeholder->position)).append(arguments[placeholder->index]);
    text.remove_prefix(placeholder->position + placeholder->length);
  }
  result.append(text);
  return result;
}

String FormatMessage(MessageRef message, const std::vector<String>& arguments) {
  return FormatMessage(GetMessageText(message), arguments);
}

String FormatMessageOneArg(const char16_t* text, const char* argument) {
  return FormatMessage(text, {FromUtf8(argument)});
}

String FormatMessageOneArg(MessageRef message, const char* argument) {
  return FormatMessageOneArg(GetMessageText(message), argument);
}

}  // namespace Common
