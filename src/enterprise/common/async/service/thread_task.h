#pragma once

#include "core/common/non_copyable.h"

namespace Async {

// What a pool runs on one of its threads.
class ThreadTask : Common::NonCopyable {
 public:
  virtual ~ThreadTask() = default;

  // A Common::Error that it throws becomes the cause of the task's failure.
  virtual void Run() = 0;

  // Comes from another thread, at most once: just before, during or just after Run.
  virtual void Cancel() = 0;
};

}  // namespace Async
