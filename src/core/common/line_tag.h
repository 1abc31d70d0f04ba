#pragma once

#include <cstdint>
#include <string_view>

namespace Common {

// Where an error was made. The texts are literals or interned, so the tag owns nothing.
struct LineTag {
  std::uint64_t tag = 0;  // A constant of the source file plus the line.
  const char* file = nullptr;
  const char* function = nullptr;
  std::uint32_t line = 0;
};

// Names a source file in error locations and assertions.
//
// Locations travel inside stored and logged errors, so they are fixed values that do not follow
// the code when it moves:
//
//   constexpr Common::SourceFile kSource{"enterprise/common/por/assign"};
//   ... kSource.At("Apply", 178)
class SourceFile {
 public:
  explicit constexpr SourceFile(const char* path) : path_(path), hash_(Hash(path)) {}

  constexpr const char* Path() const { return path_; }

  constexpr LineTag At(const char* function, std::uint32_t line) const {
    return {hash_ + line, path_, function, line};
  }

 private:
  // 64-bit FNV-1a.
  static constexpr std::uint64_t Hash(std::string_view text) {
    std::uint64_t hash = 0xCBF29CE484222325;
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3;
    return hash;
  }

  const char* path_;
  std::uint64_t hash_;
};

}  // namespace Common
