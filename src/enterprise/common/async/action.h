#pragma once

#include <memory>

#include "core/common/error.h"
#include "core/common/non_copyable.h"
#include "enterprise/common/async/job.h"

namespace Async {

// Receives the end of an operation, exactly once: before Perform has returned, or later on any
// thread. No error means success.
class ActionHandler : Common::NonCopyable {
 public:
  virtual ~ActionHandler() = default;

  virtual void Completed(const Common::Error& error) = 0;
};

// An operation that can be started.
class Action : Common::NonCopyable {
 public:
  virtual ~Action() = default;

  // Starts the operation, or throws a Common::Error. `handler` must outlive the operation. The job
  // is null when there is nothing to cancel.
  virtual std::shared_ptr<Job> Perform(ActionHandler& handler) = 0;
};

// The whole of a Perform that has its result at once.
inline std::shared_ptr<Job> CompleteSynchronously(ActionHandler& handler,
                                                  const Common::Error& error) {
  handler.Completed(error);
  return nullptr;
}

}  // namespace Async
