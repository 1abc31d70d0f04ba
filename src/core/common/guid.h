#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Common {

inline constexpr std::endian LittleEndian = std::endian::little;

// Sixteen bytes whose integers are stored in `Order`. GUIDs are ordered field by field.
template <std::endian Order>
struct GuidTemplate {
  static_assert(Order == std::endian::native);

  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::array<std::uint8_t, 8> Data4{};

  // NOLINTNEXTLINE(modernize-use-nullptr): the compiler compares each ordering with 0.
  friend constexpr auto operator<=>(const GuidTemplate&, const GuidTemplate&) = default;
};

using Guid = GuidTemplate<LittleEndian>;
static_assert(sizeof(Guid) == 16);

inline constexpr std::size_t kGuidTextLength = 36;

// Upper case without braces: 03020100-0504-0706-0809-0A0B0C0D0E0F.
std::string FormatGuid(const Guid& guid);
void FormatGuid(const Guid& guid, std::span<char, kGuidTextLength + 1> out);

// Reads that form as scanf does: short fields pass and trailing text is ignored. On failure `out`
// is left as it was.
bool ParseGuid(Guid& out, const char* text);

// Makes a random (version 4) GUID, from a block of random bytes that the calling thread reads at
// once. No flag is defined: anything but 0 asserts and fails.
bool GenerateGuid(Guid& out, std::uint32_t flags = 0);

}  // namespace Common
