#pragma once

#include <pthread.h>

#include "core/common/non_copyable.h"

namespace Common {

// A recursive mutex. A static one needs no initialiser to run.
class Mutex : NonCopyable {
 public:
  constexpr Mutex() = default;
  ~Mutex();

  void Lock();
  void Unlock();

  // For std::lock_guard and std::unique_lock.
  void lock() { Lock(); }
  void unlock() { Unlock(); }

 private:
  pthread_mutex_t mutex_ = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
};

}  // namespace Common
