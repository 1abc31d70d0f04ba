#pragma once

#include <cstdint>
#include <memory>

#include "core/common/non_copyable.h"

namespace Common {

class TimeoutImpl;

// Calls a function once, after a time, unless it is cancelled first.
//
// All timeouts share one monitor thread, which lives as long as any of them. The callback runs on
// it, or with `own_thread` on a pool thread of its own, so that it cannot delay the others.
//
// Any thread may cancel or destroy a timeout, the callback's included. From another thread both
// wait for a callback that is running, so they must not hold a lock that it needs. Nobody waits for
// the thread of a callback that destroys its own timeout, so that must not precede an unload.
class Timeout : NonCopyable {
 public:
  // Must not throw. What one throws all the same is traced.
  using Callback = std::uint32_t (*)(void* context);

  // Starts at once: the callback may run before the constructor returns. Throws
  // Errors::ThreadCreation when the monitor cannot be started.
  Timeout(Callback callback, void* context, std::uint32_t millisec, bool own_thread);
  ~Timeout();

  void Cancel();

 private:
  std::shared_ptr<TimeoutImpl> impl_;
};

}  // namespace Common
