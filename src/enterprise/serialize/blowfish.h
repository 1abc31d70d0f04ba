#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Serialization {

// The Blowfish cipher under one key. Once built it is only read, so threads may share it.
class Blowfish {
 public:
  using Block = std::array<std::uint8_t, 8>;

  // `key` must not be empty. Bytes after the 72nd have no effect.
  explicit Blowfish(std::span<const std::uint8_t> key);

  Block EncryptBlock(const Block& block) const;

  // Cipher feedback mode with 64-bit feedback, in place, for data of any length.
  void EncryptCfb(const Block& vector, std::span<std::uint8_t> data) const;
  void DecryptCfb(const Block& vector, std::span<std::uint8_t> data) const;

 private:
  static constexpr std::size_t kRounds = 16;
  static constexpr std::size_t kSubkeys = kRounds + 2;
  static constexpr std::size_t kBoxSize = 256;

  enum class Direction { Encrypt, Decrypt };

  std::uint32_t Mix(std::uint32_t half) const;
  void Encrypt(std::uint32_t& left, std::uint32_t& right) const;
  void ApplyCfb(Direction direction, Block feedback, std::span<std::uint8_t> data) const;

  // The P-array, then the four S-boxes.
  std::array<std::uint32_t, kSubkeys + 4 * kBoxSize> words_;
};

}  // namespace Serialization
