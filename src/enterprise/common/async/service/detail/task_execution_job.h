#pragma once

#include <cstdint>
#include <memory>

#include "enterprise/common/async/action.h"
#include "enterprise/common/async/base_job.h"
#include "enterprise/common/async/cancellation_control.h"
#include "enterprise/common/async/service/detail/stack_service.h"
#include "enterprise/common/async/service/stack.h"
#include "enterprise/common/async/service/system_thread_pool.h"
#include "enterprise/common/async/service/thread_environment.h"
#include "enterprise/common/async/service/thread_task.h"

namespace Async::Detail {

// Runs one task on a thread of its own, under the stack and the environment of its submission, and
// completes one handler: on that thread, or on the cancelling one if the task never starts. What
// the task throws, of any type, becomes the handler's error; what the handler throws there is
// traced.
class TaskExecutionJob final : public BaseJob, public CancellationControl {
 public:
  // What is passed by reference must live until the handler has been completed.
  TaskExecutionJob(std::shared_ptr<ThreadTask> task, ThreadEnvironmentAccessor& accessor,
                   std::shared_ptr<ThreadEnvironment> environment, ActionHandler& handler,
                   StackService& stack_service);

  // To be called once. The thread holds `self`, this job, for as long as it needs it. Throws when
  // there is no thread to be had.
  void Start(std::shared_ptr<TaskExecutionJob> self, SystemThreadPool& pool);

  void Cancel() override { CancellationControl::Cancel(); }

 private:
  static std::uint32_t ThreadMain(void* job);

  void Run() override;
  void CancelDuringRun() override;
  void CancelBeforeRun() override;
  virtual void RunTask(Stack& stack, ThreadTask& task);

  std::shared_ptr<ThreadTask> task_;            // Until it runs.
  const std::weak_ptr<ThreadTask> task_watch_;  // For a cancellation, which may come too late.
  ThreadEnvironmentAccessor& accessor_;
  const std::shared_ptr<ThreadEnvironment> environment_;
  ActionHandler& handler_;
  StackService& stack_service_;
  const std::shared_ptr<Stack> stack_;
  std::shared_ptr<TaskExecutionJob> self_;  // From Start until the thread takes it.
};

}  // namespace Async::Detail
