#pragma once

#include <cstddef>
#include <limits>

#include "core/common/non_copyable.h"

namespace Testing {

// Counts the calling thread's calls of operator new, in every module, and can make them fail.
// The program links test_allocations. Watches do not nest.
class AllocationWatch : Common::NonCopyable {
 public:
  static constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

  // Lets `successes` allocations pass and fails the `failures` that follow them.
  explicit AllocationWatch(std::size_t successes = kAll, std::size_t failures = kAll);
  ~AllocationWatch();

  // The allocations asked for so far, failed ones included, and the largest of their sizes.
  std::size_t Count() const { return count_; }
  std::size_t Largest() const { return largest_; }

  // For operator new: notes one allocation and answers whether it may succeed.
  static bool Admit(std::size_t size);

 private:
  const std::size_t successes_;
  const std::size_t failures_;
  std::size_t count_ = 0;
  std::size_t largest_ = 0;
};

}  // namespace Testing
