#include "core/common/mutex.h"

#include "core/common/safe_assert.h"

namespace Common {
namespace {

constexpr SourceFile kSource{"core/common/unix/mutex"};

}  // namespace

Mutex::~Mutex() { pthread_mutex_destroy(&mutex_); }

void Mutex::Lock() { pthread_mutex_lock(&mutex_); }

void Mutex::Unlock() {
  if (pthread_mutex_unlock(&mutex_) != 0) {
    SafeAssert("ret == 0 && \"Probably unlock from non-owner thread!\"", kSource, __LINE__);
  }
}

}  // namespace Common
