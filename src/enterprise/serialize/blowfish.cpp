#include "enterprise/serialize/blowfish.h"

#include <boost/endian/conversion.hpp>
#include <utility>

namespace Serialization {
namespace {

// The fraction of pi, which tools/pi_words.py computes during the build.
constexpr auto kPiWords = std::to_array<std::uint32_t>({
#include "enterprise/serialize/pi_words.inc"
});

}  // namespace

Blowfish::Blowfish(std::span<const std::uint8_t> key) : words_(kPiWords) {
  for (std::size_t i = 0; i < 4 * kSubkeys; ++i) {
    words_[i / 4] ^= std::uint32_t{key[i % key.size()]} << (24 - 8 * (i % 4));
  }
  std::uint32_t left = 0;
  std::uint32_t right = 0;
  for (std::size_t i = 0; i < words_.size(); i += 2) {
    Encrypt(left, right);
    words_[i] = left;
    words_[i + 1] = right;
  }
}

Blowfish::Block Blowfish::EncryptBlock(const Block& block) const {
  std::uint32_t left = boost::endian::load_big_u32(&block[0]);
  std::uint32_t right = boost::endian::load_big_u32(&block[4]);
  Encrypt(left, right);
  Block result;
  boost::endian::store_big_u32(&result[0], left);
  boost::endian::store_big_u32(&result[4], right);
  return result;
}

void Blowfish::EncryptCfb(const Block& vector, std::span<std::uint8_t> data) const {
  ApplyCfb(Direction::Encrypt, vector, data);
}

void Blowfish::DecryptCfb(const Block& vector, std::span<std::uint8_t> data) const {
  ApplyCfb(Direction::Decrypt, vector, data);
}

std::uint32_t Blowfish::Mix(std::uint32_t half) const {
  const auto box = [&](std::size_t number) {
    return words_[kSubkeys + number * kBoxSize + ((half >> (24 - 8 * number)) & 0xFF)];
  };
  return ((box(0) + box(1)) ^ box(2)) + box(3);
}

void Blowfish::Encrypt(std::uint32_t& left, std::uint32_t& right) const {
  for (std::size_t round = 0; round < kRounds; ++round) {
    left ^= words_[round];
    right ^= Mix(left);
    std::swap(left, right);
  }
  std::swap(left, right);
  right ^= words_[kRounds];
  left ^= words_[kRounds + 1];
}

void Blowfish::ApplyCfb(Direction direction, Block feedback, std::span<std::uint8_t> data) const {
  std::size_t position = 0;
  for (std::uint8_t& byte : data) {
    if (position == 0) feedback = EncryptBlock(feedback);
    const std::uint8_t input = byte;
    byte ^= feedback[position];
    feedback[position] = direction == Direction::Encrypt ? byte : input;  // The ciphertext.
    position = (position + 1) % feedback.size();
  }
}

}  // namespace Serialization
