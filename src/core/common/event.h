#pragma once

#include <cstdint>
#include <mutex>

#include "core/common/non_copyable.h"

namespace Common {

// As a number of milliseconds: wait without limit.
inline constexpr std::uint32_t kInfinite = ~0U;

// An event that any thread may set and wait for.
//
// A manual-reset event wakes every waiter and stays set. An auto-reset event wakes the waiter that
// came first, or stays set for the next Wait when there is none. A thread whose Wait has returned
// true may destroy the event although the Set that woke it has not returned yet.
class Event : NonCopyable {
 public:
  static constexpr bool kManualReset = true;
  static constexpr bool kAutoReset = false;

  explicit Event(bool manual_reset, bool initially_signalled = false);
  ~Event();

  void Set();
  void Reset();

  // Answers whether the event was set within the time, which follows the wall clock. 0 only tests.
  bool Wait(std::uint32_t millisec = kInfinite);

 private:
  struct Waiter;

  std::mutex mutex_;
  Waiter* waiters_ = nullptr;  // In order of arrival; each lives on its thread's stack.
  const bool manual_reset_;
  bool signalled_;
};

}  // namespace Common
