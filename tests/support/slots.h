#pragma once

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstddef>
#include <numeric>
#include <vector>

// Where virtual operations lie in their table. A virtual destructor takes two slots.
namespace Testing {

// In the Itanium ABI a pointer to a virtual member holds 1 plus its offset in the table.
template <class Signature, class Class>
std::size_t SlotOf(Signature Class::*operation) {
  return (std::bit_cast<std::array<std::size_t, 2>>(operation)[0] - 1) / sizeof(void*);
}

// The member pointer of one overload: Overload<Class, void(int) const>(&Class::Operation).
template <class Class, class Signature>
Signature Class::*Overload(Signature Class::*operation) {
  return operation;
}

// Whether the operations follow each other without a gap, starting at the slot `first`.
template <class... Operations>
testing::AssertionResult FillSlotsFrom(std::size_t first, Operations... operations) {
  const std::vector<std::size_t> slots = {SlotOf(operations)...};
  std::vector<std::size_t> expected(slots.size());
  std::iota(expected.begin(), expected.end(), first);
  if (slots == expected) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the slots are " << testing::PrintToString(slots);
}

}  // namespace Testing
