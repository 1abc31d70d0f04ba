#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace Async::Detail {

// The moves that a state machine may make, as one bit each: number (to * StateCount + from).
template <std::size_t StateCount>
class TransitionTable {
 public:
  struct Transition {
    std::uint64_t from;
    std::uint64_t to;
  };
  using Bytes = std::array<std::uint8_t, (StateCount * StateCount + 7) / 8>;

  constexpr TransitionTable(std::initializer_list<Transition> transitions) {
    for (const Transition& transition : transitions) {
      const std::size_t bit = Bit(transition.from, transition.to);
      bytes_[bit / 8] |= 1U << bit % 8;
    }
  }

  constexpr bool Allows(std::uint64_t from, std::uint64_t to) const {
    const std::size_t bit = Bit(from, to);
    return (bytes_[bit / 8] >> bit % 8 & 1) != 0;
  }

  constexpr const Bytes& GetBytes() const { return bytes_; }

 private:
  static constexpr std::size_t Bit(std::uint64_t from, std::uint64_t to) {
    return to * StateCount + from;
  }

  Bytes bytes_{};
};

}  // namespace Async::Detail
