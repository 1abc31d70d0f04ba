#pragma once

#include <memory>

#include "core/common/error.h"
#include "core/common/non_copyable.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/job.h"

namespace Async {

// Joins several actions into one job, which completes after all of them with the first failure.
// That failure, or a cancellation, cancels the actions that are still running.
//
// The barrier is a value for one thread; its actions may complete on any.
class LazyBarrier : Common::NonCopyable {
 public:
  // Cancels the actions that were never joined, and blocks until they have completed.
  ~LazyBarrier();

  // Performs `action` at once and answers the barrier's result so far. After a failure the action
  // is not performed. An exception other than a Common::Error that its Perform throws passes
  // through, and the action counts as failed.
  Common::Error Add(Action& action);

  // Hands the actions over to the returned job, which is null when none was added, and leaves the
  // barrier empty. `handler` may be completed before Join returns.
  std::shared_ptr<Job> Join(ActionHandler& handler);

  // Cancels, then joins. `handler` gets the result only if nothing was left to wait for.
  std::shared_ptr<Job> CancelAndJoin(ActionHandler& handler);

 private:
  class BarrierJob;

  std::shared_ptr<BarrierJob> job_;
};

}  // namespace Async
