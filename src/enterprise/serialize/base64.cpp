#include "enterprise/serialize/base64.h"

#include <cstddef>
#include <string_view>

namespace Serialization {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPadding = '=';
constexpr std::size_t kGroupSize = 4;

}  // namespace

std::string EncodeBase64(std::span<const std::uint8_t> bytes) {
  std::string text;
  std::uint32_t bits = 0;
  int pending = 0;  // How many of the low bits are not written yet.
  for (const std::uint8_t byte : bytes) {
    bits = bits << 8 | byte;
    for (pending += 8; pending >= 6; pending -= 6) text += kAlphabet[bits >> (pending - 6) & 0x3F];
  }
  if (pending > 0) text += kAlphabet[bits << (6 - pending) & 0x3F];
  while (text.size() % kGroupSize != 0) text += kPadding;
  return text;
}

std::optional<Bytes> DecodeBase64(std::string text) {
  std::erase_if(text, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
  if (text.size() % kGroupSize != 0) return std::nullopt;
  for (int i = 0; i < 2 && text.ends_with(kPadding); ++i) text.pop_back();

  Bytes bytes;
  std::uint32_t bits = 0;
  int pending = 0;
  for (const char c : text) {
    const std::size_t digit = kAlphabet.find(c);
    if (digit == std::string_view::npos) return std::nullopt;
    bits = bits << 6 | static_cast<std::uint32_t>(digit);
    pending += 6;
    if (pending >= 8) {
      pending -= 8;
      bytes.push_back(static_cast<std::uint8_t>(bits >> pending));
    }
  }
  return bytes;
}

}  // namespace Serialization
