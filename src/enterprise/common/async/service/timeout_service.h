#pragma once

#include <cstdint>
#include <memory>

#include "core/common/error.h"
#include "core/common/line_tag.h"
#include "core/common/non_copyable.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/job.h"
#include "enterprise/common/async/service/thread_environment.h"

namespace Async {

// Turns time into jobs. Any thread may call it. `location` names the caller.
class TimeoutService : Common::NonCopyable {
 public:
  // Stops the service and waits for its threads.
  virtual ~TimeoutService() = default;

  // Completes every pending timeout with Errors::Timeout and blocks until all are gone, so it is
  // not for their handlers. Later timeouts complete at once with that error and have no job.
  virtual void Stop() = 0;

  // Completes `handler` without error when the time has passed, on a thread of its own and in the
  // caller's thread environment.
  virtual std::shared_ptr<Job> StartTimeout(Common::LineTag location, std::uint32_t millisec,
                                            ActionHandler& handler) = 0;

  // An action that starts such a timeout each time it is performed, while the service lives.
  virtual std::unique_ptr<Action> MakeTimeoutAction(Common::LineTag location,
                                                    std::uint32_t millisec) = 0;

  // Performs `action` at once. If the time runs out first, the action is cancelled, and `handler`
  // gets `timeout_error` once it has ended.
  virtual std::shared_ptr<Job> PerformWithTimeout(Common::LineTag location, Action& action,
                                                  std::uint32_t millisec,
                                                  const Common::Error& timeout_error,
                                                  ActionHandler& handler) = 0;
};

// `accessor` must outlive the service.
std::unique_ptr<TimeoutService> CreateTimeoutService(ThreadEnvironmentAccessor& accessor);

}  // namespace Async
