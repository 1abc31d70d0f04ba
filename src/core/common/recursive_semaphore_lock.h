#pragma once

#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cstdint>

#include "core/common/non_copyable.h"

namespace Common {

// A recursive lock for process-wide objects, to be declared constinit. It is only a counter until
// two threads contend, and then gets a semaphore.
//
// The destructor frees the semaphore but leaves a static instance usable, for the destructors that
// run after it at unload.
class RecursiveSemaphoreLock : NonCopyable {
 public:
  constexpr RecursiveSemaphoreLock() = default;
  ~RecursiveSemaphoreLock();

  void Lock();
  void Unlock();

  // For std::lock_guard and std::unique_lock.
  void lock() { Lock(); }
  void unlock() { Unlock(); }

 private:
  sem_t* GetSemaphore();
  void TearDown();

  std::atomic<std::int64_t> count_ = 0;  // The owner's depth plus the waiting threads.
  std::int64_t depth_ = 0;               // Only the owner touches it.
  std::atomic<pthread_t> owner_ = 0;
  std::atomic<sem_t*> semaphore_ = nullptr;
  std::atomic<bool> torn_down_ = false;
};

}  // namespace Common
