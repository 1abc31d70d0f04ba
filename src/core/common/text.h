#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Text is UTF-16 inside the library; names, XML, flat errors and logs are UTF-8 or plain bytes.
namespace Common {

using String = std::u16string;
using StringView = std::u16string_view;

// As a limit: read up to the terminating zero.
inline constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

// Replaces `out` by the conversion of `text`, up to the limit or the first zero. A lone surrogate
// becomes the three bytes of its value, so the answer is always true.
bool Utf16ToUtf8(std::string& out, const char16_t* text, std::size_t max_units = kNoLimit);

// Replaces `out` by the conversion of `text`, up to the limit or the first zero. Answers false when
// a sequence was invalid (it becomes U+FFFD) or overlong (its value is kept).
bool Utf8ToUtf16(String& out, const char* text, std::size_t max_bytes = kNoLimit);

// The same conversions as values. They stop at the first zero too; null gives an empty text.
std::string ToUtf8(const char16_t* text);
std::string ToUtf8(StringView text);
String FromUtf8(const char* text);
String FromUtf8(std::string_view text);

// Each byte becomes the unit of the same value, without decoding.
String WidenText(std::string_view text);
std::unique_ptr<char16_t[]> WidenLiteral(const char* text);  // Null gives null.

// Keeps the low byte of each unit.
std::string NarrowText(StringView text);

template <std::integral Number>
String DecimalText(Number number) {
  return WidenText(std::to_string(number));
}

// Reads a number that may have spaces around it. With radix 10, "0x1F" and "1Fh" are hexadecimal.
// On failure `out` is left as it was.
bool ParseUnsignedText(std::uint64_t& out, const char16_t* text, std::uint8_t radix = 10);

}  // namespace Common
