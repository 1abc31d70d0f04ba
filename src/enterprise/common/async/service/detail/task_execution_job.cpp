#include "enterprise/common/async/service/detail/task_execution_job.h"

#include <utility>

#include "core/common/messages.h"
#include "core/common/scope_exit.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/operation_description.h"
#include "enterprise/common/async/safe_invoke.h"

namespace Async::Detail {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/async/service/detail/task_execution_job"};

}  // namespace

TaskExecutionJob::TaskExecutionJob(std::shared_ptr<ThreadTask> task,
                                   ThreadEnvironmentAccessor& accessor,
                                   std::shared_ptr<ThreadEnvironment> environment,
                                   ActionHandler& handler, StackService& stack_service)
    : task_(std::move(task)),
      task_watch_(task_),
      accessor_(accessor),
      environment_(std::move(environment)),
      handler_(handler),
      stack_service_(stack_service),
      stack_(stack_service.CreateStack()) {}

void TaskExecutionJob::Start(std::shared_ptr<TaskExecutionJob> self, SystemThreadPool& pool) {
  self_ = std::move(self);
  try {
    pool.Start(ThreadMain, this);
  } catch (...) {
    self_.reset();
    throw;
  }
}

std::uint32_t TaskExecutionJob::ThreadMain(void* job) {
  const auto self = std::move(static_cast<TaskExecutionJob*>(job)->self_);
  self->TryPerform();
  return 0;
}

void TaskExecutionJob::Run() {
  const std::shared_ptr<ThreadTask> task = std::move(task_);
  const DebugTraceTextDescription description(
      Errors::WorkException, Messages::ExceptionInWork, Messages::StdExceptionInWork,
      Messages::UnknownExceptionInWork, kSource.At("Run", 102));
  // Nothing may leave the thread, whatever the task or the handler throws.
  const Common::Error result = SafeInvokeOnOwnThread([&] { RunTask(*stack_, *task); }, description);
  CompleteOnOwnThread(handler_, result, kSource.At("Run", __LINE__));
}

void TaskExecutionJob::RunTask(Stack& stack, ThreadTask& task) {
  stack_service_.SetCurrentStack(&stack);
  const Common::ScopeExit clear([this] { stack_service_.ClearCurrentStack(); });
  const ThreadEnvironmentScope scope(accessor_, environment_);
  task.Run();
}

void TaskExecutionJob::CancelDuringRun() {
  if (const std::shared_ptr<ThreadTask> task = task_watch_.lock()) task->Cancel();
}

void TaskExecutionJob::CancelBeforeRun() {
  handler_.Completed(MakeCancelledError(kSource.At("CancelBeforeRun", 90)));
}

}  // namespace Async::Detail
