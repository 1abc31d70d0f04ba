#include "enterprise/common/async/or_job.h"

#include <mutex>
#include <utility>

#include "core/common/error.h"
#include "core/common/recursive_semaphore_lock.h"
#include "enterprise/common/async/base_job.h"
#include "enterprise/common/async/job_control.h"

namespace Async {
namespace Detail {
namespace {

// Guards the decision of every or-job.
constinit Common::RecursiveSemaphoreLock decision_lock;

class OrJob final : public BaseJob,
                    public ActionHandler,
                    public std::enable_shared_from_this<OrJob> {
 public:
  explicit OrJob(ActionHandler& handler) : handler_(&handler) {}

  void Start(Action& first, Action& second) {
    first_control_.Perform(first, this, nullptr);
    self_ = shared_from_this();
    // A caller that gets an exception expects no completion, but the first action has to end.
    second_control_.Perform(second, this, nullptr, [this](const Common::Error&) {
      handler_ = nullptr;
      Completed(Common::NoError);
    });
  }

  void Cancel() override {
    const std::shared_ptr<OrJob> self = shared_from_this();
    second_control_.Cancel();
    first_control_.Cancel();
  }

  void Completed(const Common::Error& error) override {
    // Once the lock is released, the other completion may drop the last other reference.
    const std::shared_ptr<OrJob> self = shared_from_this();
    if (Decide(error)) return Cancel();
    self_.reset();
    if (handler_) handler_->Completed(result_);
  }

 private:
  // Answers whether this completion is the first.
  bool Decide(const Common::Error& error) {
    const std::lock_guard lock(decision_lock);
    if (std::exchange(finished_, true)) return false;
    result_ = error;
    return true;
  }

  ActionHandler* handler_;
  JobControl first_control_;
  JobControl second_control_;
  bool finished_ = false;
  Common::Error result_;
  std::shared_ptr<OrJob> self_;  // Until both actions have ended, whoever else lets go.
};

}  // namespace
}  // namespace Detail

std::shared_ptr<Job> StartOrJob(Action& first, Action& second, ActionHandler& handler) {
  auto job = std::make_shared<Detail::OrJob>(handler);
  job->Start(first, second);
  return job;
}

}  // namespace Async
