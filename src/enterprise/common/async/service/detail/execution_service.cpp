#include "enterprise/common/async/service/detail/execution_service.h"

#include <functional>
#include <mutex>
#include <utility>

#include "core/common/mutex.h"
#include "enterprise/common/async/action_adaptor.h"
#include "enterprise/common/async/base_job.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/job_control.h"
#include "enterprise/common/async/lazy_barrier.h"

namespace Async {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/async/service/detail/execution_service"};

// Remembers the job of the action that it performs.
class JobTracingAction final : public Action {
 public:
  explicit JobTracingAction(Action& action) : action_(action) {}

  std::shared_ptr<Job> Perform(ActionHandler& handler) override {
    job_ = action_.Perform(handler);
    return job_;
  }

  const std::shared_ptr<Job>& GetJob() const { return job_; }

 private:
  Action& action_;
  std::shared_ptr<Job> job_;
};

// A scheduled action, as the task that starts it and as its job. Run and Cancel compete for the
// action; the one that takes it sees to the handler.
class PerformActionTask final : public ThreadTask, public BaseJob, public ActionHandler {
 public:
  PerformActionTask(std::unique_ptr<Action> action, ActionHandler& handler)
      : action_(std::move(action)), handler_(handler) {}

  // An exception that is not a Common::Error still ends the action, as a failure, before it goes on
  // to the task's execution job.
  void Run() override {
    if (const std::unique_ptr<Action> action = TakeAction()) {
      control_.Perform(*action, this, nullptr,
                       [this](const Common::Error& exception) { Completed(exception); });
    }
  }

  void Cancel() override {
    if (const std::unique_ptr<Action> action = TakeAction()) {
      handler_.Completed(MakeCancelledError(kSource.At("Cancel", 59)));
    } else {
      control_.Cancel();
    }
  }

  void Completed(const Common::Error& error) override { handler_.Completed(error); }

 private:
  std::unique_ptr<Action> TakeAction() {
    const std::lock_guard lock(mutex_);
    return std::move(action_);
  }

  Common::Mutex mutex_;
  std::unique_ptr<Action> action_;
  ActionHandler& handler_;
  JobControl control_;
};

// Wraps an action into a task, which waits for a pool to run it.
class ScheduleAction final : public Action {
 public:
  explicit ScheduleAction(std::unique_ptr<Action> action) : action_(std::move(action)) {}

  std::shared_ptr<Job> Perform(ActionHandler& handler) override {
    task_ = std::make_shared<PerformActionTask>(std::move(action_), handler);
    return task_;
  }

  std::shared_ptr<ThreadTask> GetTask() const { return task_; }

 private:
  std::unique_ptr<Action> action_;
  std::shared_ptr<PerformActionTask> task_;
};

// Lets a shared action pass as an owned one.
class ActionWrapper final : public Action {
 public:
  explicit ActionWrapper(std::shared_ptr<Action> action) : action_(std::move(action)) {}

  std::shared_ptr<Job> Perform(ActionHandler& handler) override {
    return action_->Perform(handler);
  }

 private:
  const std::shared_ptr<Action> action_;
};

class DetachedAction final : public Action {
 public:
  DetachedAction(std::shared_ptr<Action> action, ExecutionService& service)
      : wrapper_(std::make_unique<ActionWrapper>(std::move(action))), service_(service) {}

  std::shared_ptr<Job> Perform(ActionHandler& handler) override {
    // With nothing to schedule, a second call would never complete.
    if (!wrapper_) throw *GetInvalidResultError();
    return service_.Schedule(std::move(wrapper_), handler);
  }

 private:
  std::unique_ptr<ActionWrapper> wrapper_;
  ExecutionService& service_;
};

}  // namespace

namespace Detail {

ExecutionService::ExecutionService(ThreadPool& pool)
    : pool_(pool),
      entity_(kSource.At("ExecutionService", 147), u"Async::JobRegistryBasedExecutionService") {}

std::shared_ptr<Job> ExecutionService::Execute(Action& action,
                                               std::shared_ptr<ActionHandler> handler) {
  JobTracingAction tracing(action);
  registry_.Perform(tracing, std::move(handler), *this);
  return tracing.GetJob();
}

// A failure of either step cancels the other, and reaches the handler through Join.
std::shared_ptr<Job> ExecutionService::Schedule(std::unique_ptr<Action> action,
                                                ActionHandler& handler) {
  LazyBarrier barrier;
  ScheduleAction schedule(std::move(action));
  barrier.Add(schedule);
  ActionRefAdaptor run(std::bind_front(&ThreadPool::Execute, &pool_, schedule.GetTask()));
  barrier.Add(run);
  return barrier.Join(handler);
}

std::unique_ptr<Action> ExecutionService::Detach(std::shared_ptr<Action> action) {
  return std::make_unique<DetachedAction>(std::move(action), *this);
}

void ExecutionService::Completed(const Common::Error& error,
                                 const std::shared_ptr<ActionHandler>& handler) {
  if (handler) handler->Completed(error);
}

}  // namespace Detail
}  // namespace Async
