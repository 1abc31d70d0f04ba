#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/common/non_copyable.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/descriptive_entity.h"
#include "enterprise/common/async/job.h"
#include "enterprise/common/async/job_registry.h"
#include "enterprise/common/async/service/detail/stack_service.h"
#include "enterprise/common/async/service/observer.h"
#include "enterprise/common/async/service/system_thread_pool.h"
#include "enterprise/common/async/service/thread_environment.h"
#include "enterprise/common/async/service/thread_task.h"

namespace Async::Detail {

// Where a task's completion goes, and the environment of the thread that submitted it.
struct CompletionRecord {
  ActionHandler& handler;
  ThreadEnvironmentAccessor& accessor;
  std::shared_ptr<ThreadEnvironment> environment;
};

// Gives every task a thread of its own, and keeps track of them for a shutdown. It has no queue.
// Any thread may call it.
class ThreadPool : Common::NonCopyable {
 public:
  // All four must outlive the pool.
  ThreadPool(SystemThreadPool& system_pool, ThreadEnvironmentAccessor& accessor,
             StackService& stack_service, ObserverRegistry& observers);

  // Runs `task`, and then completes `handler`, both in the caller's thread environment. Cancelling
  // the job keeps the task from starting, or else reaches the task's Cancel.
  std::shared_ptr<Job> Execute(std::shared_ptr<ThreadTask> task, ActionHandler& handler);

  // The same, but the task runs in `environment`, which may be null.
  std::shared_ptr<Job> ExecuteInEnvironment(std::shared_ptr<ThreadTask> task,
                                            std::shared_ptr<ThreadEnvironment> environment,
                                            ActionHandler& handler);

  // Refuses further tasks and cancels the others. It must have completed before the pool is
  // destroyed.
  std::shared_ptr<Job> Shutdown(ActionHandler& handler) { return registry_.Shutdown(handler); }

 private:
  class ConcurrencyTracker;

  SystemThreadPool& system_pool_;
  CommonDescriptiveEntity entity_;
  JobRegistry<CompletionRecord> registry_{entity_};
  ThreadEnvironmentAccessor& accessor_;
  StackService& stack_service_;
  ObserverRegistry& observers_;
  // Only tasks submitted while there are observers are counted.
  std::atomic<std::int64_t> running_ = 0;
  std::atomic<std::int64_t> maximum_ = 0;
};

// The action of running `task` in `pool`, under `environment`.
std::unique_ptr<Action> MakePerformInThreadPool(std::shared_ptr<ThreadTask> task,
                                                std::shared_ptr<ThreadEnvironment> environment,
                                                ThreadPool& pool);

}  // namespace Async::Detail
