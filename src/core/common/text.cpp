#include "core/common/text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace Common {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kHighSurrogate = 0xD800;
constexpr char16_t kLowSurrogate = 0xDC00;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char32_t kLastCodePoint = 0x10FFFF;

constexpr bool IsSurrogate(char32_t unit, char16_t half) { return (unit & ~0x3FFU) == half; }

void AppendUtf8(std::string& out, char32_t value) {
  if (value < 0x80) return out.push_back(static_cast<char>(value));
  const int trailing = 1 + (value >= 0x800) + (value >= kFirstSupplementary);
  out.push_back(static_cast<char>(0xFF80 >> trailing | value >> 6 * trailing));
  for (int shift = 6 * (trailing - 1); shift >= 0; shift -= 6) {
    out.push_back(static_cast<char>(0x80 | (value >> shift & 0x3F)));
  }
}

// Decodes into a buffer that has one unit for each byte, which is always enough.
class Utf8Decoder {
 public:
  Utf8Decoder(std::string_view input, char16_t* out)
      : in_(reinterpret_cast<const std::uint8_t*>(input.data())),
        end_(in_ + input.size()),
        out_(out) {}

  // Returns the end of the output.
  char16_t* Run() {
    while (in_ != end_) {
      if (*in_ >= 0x80) {
        DecodeSequence();
      } else if (end_ - in_ >= kBlock) {
        CopyAsciiRun();
      } else {
        *out_++ = *in_++;
      }
    }
    return out_;
  }

  bool Valid() const { return valid_; }

 private:
  static constexpr int kBlock = 16;

  // Widens a whole block, which compiles to a few vector instructions, and keeps its ASCII start.
  void CopyAsciiRun() {
    std::array<std::uint8_t, kBlock> bytes{};
    std::memcpy(bytes.data(), in_, kBlock);
    for (int i = 0; i < kBlock; ++i) out_[i] = bytes[i];

    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    const auto [low, high] = std::bit_cast<std::array<std::uint64_t, 2>>(bytes);
    int length = kBlock;
    if (low & kHighBits) {
      length = std::countr_zero(low & kHighBits) / 8;
    } else if (high & kHighBits) {
      length = 8 + std::countr_zero(high & kHighBits) / 8;
    }
    in_ += length;
    out_ += length;
  }

  void DecodeSequence() {
    const int length = std::countl_one(*in_);
    if (length < 2 || length > 4 || length > end_ - in_) return Replace(1);

    char32_t value = *in_ & 0x7F >> length;
    for (int i = 1; i < length; ++i) {
      if ((in_[i] & 0xC0) != 0x80) return Replace(1);
      value = value << 6 | (in_[i] & 0x3F);
    }
    if (value > kLastCodePoint) return Replace(length);

    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, kFirstSupplementary};
    if (value < kSmallest[length]) valid_ = false;
    in_ += length;
    if (value >= kFirstSupplementary) {
      *out_++ = kHighSurrogate + ((value - kFirstSupplementary) >> 10);
      value = kLowSurrogate + (value & 0x3FF);
    }
    *out_++ = value;
  }

  void Replace(int length) {
    in_ += length;
    *out_++ = kReplacement;
    valid_ = false;
  }

  const std::uint8_t* in_;
  const std::uint8_t* const end_;
  char16_t* out_;
  bool valid_ = true;
};

// Larger than every radix for a character that is no digit.
unsigned DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  return ~0U;
}

// Removes an 'h' suffix, or else a prefix of zeros and 'x', and answers whether there was one.
bool RemoveHexadecimalMark(StringView& number) {
  if (number.ends_with(u'h') || number.ends_with(u'H')) {
    number.remove_suffix(1);
    return true;
  }
  const std::size_t zeros = number.find_first_not_of(u'0');
  if (zeros == 0 || zeros == StringView::npos) return false;
  if (number[zeros] != u'x' && number[zeros] != u'X') return false;
  number.remove_prefix(zeros + 1);
  return true;
}

}  // namespace

bool Utf16ToUtf8(std::string& out, const char16_t* text, std::size_t max_units) {
  out.clear();
  if (!text) return true;
  for (std::size_t i = 0; i < max_units && text[i]; ++i) {
    char32_t value = text[i];
    if (IsSurrogate(value, kHighSurrogate) && i + 1 < max_units &&
        IsSurrogate(text[i + 1], kLowSurrogate)) {
      value = kFirstSupplementary + ((value & 0x3FF) << 10 | (text[++i] & 0x3FF));
    }
    AppendUtf8(out, value);
  }
  return true;
}

bool Utf8ToUtf16(String& out, const char* text, std::size_t max_bytes) {
  if (!text) text = "";
  const std::size_t length = max_bytes == kNoLimit ? std::strlen(text) : strnlen(text, max_bytes);
  out.resize(length);
  Utf8Decoder decoder({text, length}, out.data());
  out.resize(decoder.Run() - out.data());
  return decoder.Valid();
}

std::string ToUtf8(const char16_t* text) { return ToUtf8(StringView(text ? text : u"")); }

std::string ToUtf8(StringView text) {
  std::string result;
  result.reserve(text.size());
  Utf16ToUtf8(result, text.data(), text.size());
  return result;
}

String FromUtf8(const char* text) { return FromUtf8(std::string_view(text ? text : "")); }

String FromUtf8(std::string_view text) {
  String result;
  Utf8ToUtf16(result, text.data(), text.size());
  return result;
}

String WidenText(std::string_view text) {
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  return {bytes, bytes + text.size()};
}

std::unique_ptr<char16_t[]> WidenLiteral(const char* text) {
  if (!text) return nullptr;
  const std::size_t size = std::strlen(text) + 1;
  auto result = std::make_unique<char16_t[]>(size);
  std::copy_n(reinterpret_cast<const unsigned char*>(text), size, result.get());
  return result;
}

std::string NarrowText(StringView text) { return {text.begin(), text.end()}; }

bool ParseUnsignedText(std::uint64_t& out, const char16_t* text, std::uint8_t radix) {
  StringView number = text ? text : u"";
  number.remove_prefix(std::min(number.find_first_not_of(u' '), number.size()));
  number = number.substr(0, number.find_last_not_of(u' ') + 1);
  if (radix == 10 && RemoveHexadecimalMark(number)) radix = 16;
  if (number.empty()) return false;

  std::uint64_t value = 0;
  for (const char16_t c : number) {
    const unsigned digit = DigitValue(c);
    if (digit >= radix || __builtin_mul_overflow(value, radix, &value) ||
        __builtin_add_overflow(value, digit, &value)) {
      return false;
    }
  }
  out = value;
  return true;
}

}  // namespace Common
