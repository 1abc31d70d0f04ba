#include "enterprise/common/async/service/detail/completion_deliverer.h"

#include <utility>

#include "core/common/scope_exit.h"
#include "enterprise/common/async/service/thread_task.h"

namespace Async::Detail {
namespace {

class DeliveryTask final : public ThreadTask {
 public:
  DeliveryTask(ActionHandler& handler, Common::Error error, StackService& stack_service)
      : handler_(&handler), error_(std::move(error)), stack_service_(stack_service) {}

  void Run() override {
    stack_service_.BeginDelivery();
    const Common::ScopeExit end([this] { stack_service_.EndDelivery(); });
    Deliver();
  }

  // A delivery is never cut short.
  void Cancel() override {}

  void Deliver() { std::exchange(handler_, nullptr)->Completed(error_); }
  bool IsDelivered() const { return handler_ == nullptr; }

 private:
  ActionHandler* handler_;
  const Common::Error error_;
  StackService& stack_service_;
};

// Hears how the job of a delivery ended, and makes the delivery if the pool has not.
class DeliveryWatcher final : public ActionHandler {
 public:
  DeliveryWatcher(std::shared_ptr<DeliveryTask> task, JobPool& job_pool,
                  ThreadEnvironmentAccessor& accessor,
                  std::shared_ptr<ThreadEnvironment> environment)
      : task_(std::move(task)),
        job_pool_(job_pool),
        accessor_(accessor),
        environment_(std::move(environment)) {}

  void Completed(const Common::Error& outcome) override {
    job_pool_.Completed(outcome, nullptr);
    if (task_->IsDelivered()) return;
    const ThreadEnvironmentScope scope(accessor_, environment_);
    task_->Deliver();
  }

 private:
  const std::shared_ptr<DeliveryTask> task_;
  JobPool& job_pool_;
  ThreadEnvironmentAccessor& accessor_;
  const std::shared_ptr<ThreadEnvironment> environment_;
};

}  // namespace

void CompletionDeliverer::Deliver(ActionHandler& handler, const Common::Error& error,
                                  std::shared_ptr<ThreadEnvironment> environment) {
  const auto task = std::make_shared<DeliveryTask>(handler, error, stack_service_);
  const std::unique_ptr<Action> action = MakePerformInThreadPool(task, environment, pool_);
  job_pool_.Perform(*action, std::make_shared<DeliveryWatcher>(task, job_pool_, accessor_,
                                                               std::move(environment)));
}

}  // namespace Async::Detail
