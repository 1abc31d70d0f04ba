#include "enterprise/common/async/service/detail/thread_pool.h"

#include <utility>

#include "core/common/module_lifetime.h"
#include "core/common/scope_exit.h"
#include "enterprise/common/async/service/detail/task_execution_job.h"

namespace Async::Detail {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/async/service/detail/thread_pool"};

class PerformTaskBase : public Action {
 protected:
  PerformTaskBase(std::shared_ptr<ThreadTask> task, std::shared_ptr<ThreadEnvironment> environment)
      : task_(std::move(task)), environment_(std::move(environment)) {}

  const std::shared_ptr<ThreadTask> task_;
  const std::shared_ptr<ThreadEnvironment> environment_;
};

class PerformInSystemPool final : public PerformTaskBase {
 public:
  PerformInSystemPool(std::shared_ptr<ThreadTask> task,
                      std::shared_ptr<ThreadEnvironment> environment,
                      ThreadEnvironmentAccessor& accessor, SystemThreadPool& pool,
                      StackService& stack_service)
      : PerformTaskBase(std::move(task), std::move(environment)),
        accessor_(accessor),
        pool_(pool),
        stack_service_(stack_service) {}

  std::shared_ptr<Job> Perform(ActionHandler& handler) override {
    auto job =
        std::make_shared<TaskExecutionJob>(task_, accessor_, environment_, handler, stack_service_);
    job->Start(job, pool_);
    return job;
  }

 private:
  ThreadEnvironmentAccessor& accessor_;
  SystemThreadPool& pool_;
  StackService& stack_service_;
};

class PerformInThreadPool final : public PerformTaskBase {
 public:
  PerformInThreadPool(std::shared_ptr<ThreadTask> task,
                      std::shared_ptr<ThreadEnvironment> environment, ThreadPool& pool)
      : PerformTaskBase(std::move(task), std::move(environment)), pool_(pool) {}

  std::shared_ptr<Job> Perform(ActionHandler& handler) override {
    return pool_.ExecuteInEnvironment(task_, environment_, handler);
  }

 private:
  ThreadPool& pool_;
};

class CompletionBridge final : public JobRegistry<CompletionRecord>::CompletionHandler {
 public:
  void Completed(const Common::Error& error, const CompletionRecord& record) override {
    const ThreadEnvironmentScope scope(record.accessor, record.environment);
    record.handler.Completed(error);
  }
};

COMMON_MODULE_LIFETIME CompletionBridge completion_bridge;

}  // namespace

class ThreadPool::ConcurrencyTracker final : public ThreadTask {
 public:
  ConcurrencyTracker(ThreadPool& pool, std::shared_ptr<ThreadTask> task)
      : pool_(pool), task_(std::move(task)) {}

  void Run() override {
    const std::int64_t running = ++pool_.running_;
    const Common::ScopeExit leave([this] { --pool_.running_; });
    if (RaiseMaximum(running)) pool_.observers_.AsObserver().ConcurrencyChanged(running);
    task_->Run();
  }

  void Cancel() override { task_->Cancel(); }

 private:
  bool RaiseMaximum(std::int64_t running) {
    for (std::int64_t maximum = pool_.maximum_; maximum < running;) {
      if (pool_.maximum_.compare_exchange_weak(maximum, running)) return true;
    }
    return false;
  }

  ThreadPool& pool_;
  const std::shared_ptr<ThreadTask> task_;
};

ThreadPool::ThreadPool(SystemThreadPool& system_pool, ThreadEnvironmentAccessor& accessor,
                       StackService& stack_service, ObserverRegistry& observers)
    : system_pool_(system_pool),
      entity_(kSource.At("ThreadPool", 171), u"Async::Detail::ThreadPool"),
      accessor_(accessor),
      stack_service_(stack_service),
      observers_(observers) {}

std::shared_ptr<Job> ThreadPool::Execute(std::shared_ptr<ThreadTask> task, ActionHandler& handler) {
  return ExecuteInEnvironment(std::move(task), accessor_.Capture(), handler);
}

std::shared_ptr<Job> ThreadPool::ExecuteInEnvironment(
    std::shared_ptr<ThreadTask> task, std::shared_ptr<ThreadEnvironment> environment,
    ActionHandler& handler) {
  if (observers_.HasObservers()) {
    task = std::make_shared<ConcurrencyTracker>(*this, std::move(task));
  }
  PerformInSystemPool action(std::move(task), std::move(environment), accessor_, system_pool_,
                             stack_service_);
  return registry_.Perform(action, {handler, accessor_, accessor_.Capture()}, completion_bridge);
}

std::unique_ptr<Action> MakePerformInThreadPool(std::shared_ptr<ThreadTask> task,
                                                std::shared_ptr<ThreadEnvironment> environment,
                                                ThreadPool& pool) {
  return std::make_unique<PerformInThreadPool>(std::move(task), std::move(environment), pool);
}

}  // namespace Async::Detail
