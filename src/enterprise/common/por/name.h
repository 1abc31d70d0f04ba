#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace Por {

constexpr std::uint64_t HashName(const char* bytes, std::int32_t length) {
  std::uint64_t hash = 0;
  // Unrolled, the hash of a literal folds to one constant where the name is made.
#pragma GCC unroll 64
  for (std::int32_t i = 0; i < length; ++i) {
    hash ^= (hash << 6) + (hash >> 2) + 0x9E3779B9 + static_cast<unsigned char>(bytes[i]);
  }
  return hash;
}

// The UTF-8 name of a property or trait.
//
// A literal converts to a name without allocating, so a named constant is best kept as
// `constexpr char kKey[] = "Key"`. Names compare by the bytes of their text; the hash only travels
// along, for unit implementations that want it.
class Name {
 public:
  Name() noexcept = default;

  // A constant name. `literal` is shared by all copies, so it must have static storage. Its hash
  // is known when the code is compiled, also where a call names a trait on the spot.
  template <std::size_t Size>
  constexpr Name(const char (&literal)[Size]) noexcept
      : text_(literal), hash_(HashName(literal, Size)) {}
  template <std::size_t Size>
  Name(char (&buffer)[Size]) = delete;

  // A name that owns its text. Its hash is 0.
  explicit Name(std::string text) noexcept : storage_(std::move(text)), text_(storage_.c_str()) {}

  Name(const Name& other)
      : storage_(other.storage_),
        text_(other.OwnsText() ? storage_.c_str() : other.text_),
        hash_(other.hash_) {}
  Name(Name&& other) noexcept { Take(other); }

  Name& operator=(Name other) noexcept {
    Take(other);
    return *this;
  }

  constexpr const char* Text() const noexcept { return text_; }
  constexpr std::uint64_t Hash() const noexcept { return hash_; }

  friend bool operator==(const Name& a, const Name& b) noexcept {
    return std::strcmp(a.text_, b.text_) == 0;
  }
  friend std::strong_ordering operator<=>(const Name& a, const Name& b) noexcept {
    return std::strcmp(a.text_, b.text_) <=> 0;
  }

 private:
  bool OwnsText() const noexcept { return text_ == storage_.c_str(); }

  void Take(Name& other) noexcept {
    const bool owned = other.OwnsText();
    storage_ = std::move(other.storage_);
    text_ = owned ? storage_.c_str() : other.text_;
    hash_ = other.hash_;
    other.text_ = "";
  }

  std::string storage_;
  const char* text_ = "";  // Into `storage_`, or a literal.
  std::uint64_t hash_ = 0;
};

}  // namespace Por
