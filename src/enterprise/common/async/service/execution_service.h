#pragma once

#include <memory>

#include "core/common/non_copyable.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/job.h"

namespace Async {

// Runs actions on behalf of the service. Any thread may call it.
class ExecutionService : Common::NonCopyable {
 public:
  virtual ~ExecutionService() = default;

  // Starts `action` on the calling thread; the service cancels it, and waits for it, when it stops.
  // Answers the action's own job, or null when it was refused. `handler` may be null.
  virtual std::shared_ptr<Job> Execute(Action& action, std::shared_ptr<ActionHandler> handler) = 0;

  // Starts `action` on a pool thread, and destroys it when its Perform has returned. `handler` is
  // completed when both the action and that thread's task have ended.
  virtual std::shared_ptr<Job> Schedule(std::unique_ptr<Action> action, ActionHandler& handler) = 0;

  // An action that schedules `action` when it is performed, which it may be once.
  virtual std::unique_ptr<Action> Detach(std::shared_ptr<Action> action) = 0;
};

}  // namespace Async
