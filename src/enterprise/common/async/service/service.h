#pragma once

#include <memory>

#include "core/common/error.h"
#include "core/common/non_copyable.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/job.h"
#include "enterprise/common/async/service/execution_service.h"
#include "enterprise/common/async/service/metronome.h"
#include "enterprise/common/async/service/observer.h"
#include "enterprise/common/async/service/stack.h"
#include "enterprise/common/async/service/thread_environment.h"
#include "enterprise/common/async/service/timeout_service.h"
#include "enterprise/common/async/service/work.h"
#include "enterprise/common/async/synchronization_callback.h"

namespace Async {

// The root of the framework, which owns all its threads. Any thread may call it, and what the
// getters answer lives as long as it does.
//
// At exit or unload it stops in two stages: first it cancels and waits for all actions, work and
// timeouts, then for the deliveries that their handlers may have asked for.
class Service : Common::NonCopyable {
 public:
  virtual ~Service() = default;

  // Executes `work` on a thread of its own, in the caller's thread environment, and completes
  // `handler` with its result. Both must live until then.
  virtual std::shared_ptr<Job> SubmitWork(Work& work, ActionHandler& handler) = 0;
  virtual std::shared_ptr<Job> SubmitSharedWork(std::shared_ptr<Work> work,
                                                ActionHandler& handler) = 0;

  // Belongs to start-up, before anything is submitted.
  virtual void RegisterThreadEnvironment(std::unique_ptr<ThreadEnvironmentAccessor> accessor) = 0;
  virtual std::shared_ptr<ThreadEnvironment> CaptureThreadEnvironment() = 0;
  virtual ThreadEnvironmentAccessor& GetThreadEnvironmentAccessor() = 0;

  // Completes `handler` on another thread, in `environment`, which may be null. Only when no thread
  // can be had, as in the second stage of stopping, does the calling or stopping thread do it.
  virtual void DeliverCompletion(ActionHandler& handler, const Common::Error& error,
                                 std::shared_ptr<ThreadEnvironment> environment) = 0;

  // Null from the second stage of stopping on.
  virtual TimeoutService* GetTimeoutService() = 0;
  virtual ExecutionService& GetExecutionService() = 0;
  virtual StackService& GetStackService() = 0;
  virtual ObserverRegistry& GetObserverRegistry() = 0;
  virtual SynchronizationCallbackStorage& GetSynchronizationCallbackStorage() = 0;
  virtual MetronomeProvider& GetMetronomeProvider() = 0;
};

// The module's one service. The first call builds it, which starts no thread; if that throws, the
// next call tries again.
Service& GetService();

// The same, or null when it cannot be built or has been destroyed.
Service* TryGetService() noexcept;

}  // namespace Async
