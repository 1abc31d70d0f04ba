#include "enterprise/common/async/lazy_barrier.h"

#include <functional>
#include <list>
#include <mutex>
#include <utility>

#include "core/common/messages.h"
#include "core/common/mutex.h"
#include "enterprise/common/async/action_adaptor.h"
#include "enterprise/common/async/base_job.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/job_control.h"
#include "enterprise/common/async/waiting_handler.h"

namespace Async {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/async/lazy_barrier"};

}  // namespace

class LazyBarrier::BarrierJob final : public BaseJob,
                                      public std::enable_shared_from_this<BarrierJob> {
 public:
  EntityDescription Describe() const override {
    return {kSource.At("Describe", 242), Common::GetMessageText(Messages::LazyBarrierJob)};
  }

  void Cancel() override;

  Common::Error Add(Action& action);
  void Join(ActionHandler& handler) { Await(final_handler_, handler); }
  void CancelAndJoin(ActionHandler& handler) {
    Cancel();
    Await(join_handler_, handler);
  }

 private:
  class OneActionHandler;
  using Handlers = std::list<OneActionHandler>;

  // Keeps the barrier's job alive until its action has completed, whoever else lets go of it.
  class OneActionHandler final : public ActionHandler {
   public:
    explicit OneActionHandler(std::shared_ptr<BarrierJob> barrier) : barrier_(std::move(barrier)) {}

    void Perform(Action& action, Handlers::iterator node) {
      node_ = node;
      // An action that never ran is a failure, even when the exception passes on to the caller.
      control_.Perform(action, this, barrier_.get(),
                       [this](const Common::Error& exception) { Completed(exception); });
    }

    // Usually destroys this handler.
    void Completed(const Common::Error& error) override {
      const std::shared_ptr<BarrierJob> barrier = std::move(barrier_);
      barrier->ActionCompleted(node_, error);
    }

    virtual void Cancel() { control_.Cancel(); }

   private:
    std::shared_ptr<BarrierJob> barrier_;
    JobControl control_;
    Handlers::iterator node_;
  };

  void ActionCompleted(Handlers::iterator node, const Common::Error& error);
  void Await(ActionHandler*& slot, ActionHandler& handler);

  Common::Mutex mutex_;
  int pending_ = 0;
  Handlers handlers_;
  // Takes all handlers over at the cancellation. As that leaves an error, nothing is added later,
  // and this list can be walked without the lock.
  Handlers cancelled_;
  Common::Error error_;
  ActionHandler* final_handler_ = nullptr;
  ActionHandler* join_handler_ = nullptr;
};

Common::Error LazyBarrier::BarrierJob::Add(Action& action) {
  std::unique_lock lock(mutex_);
  if (error_) return handlers_.empty() ? error_ : Common::NoError;
  const auto node = handlers_.emplace(handlers_.end(), shared_from_this());
  ++pending_;
  lock.unlock();

  node->Perform(action, node);

  lock.lock();
  return error_;
}

void LazyBarrier::BarrierJob::ActionCompleted(Handlers::iterator node, const Common::Error& error) {
  std::unique_lock lock(mutex_);
  if (!handlers_.empty()) handlers_.erase(node);
  const bool first_failure = error && !error_;
  if (first_failure) error_ = error;

  if (--pending_ != 0) {
    lock.unlock();
    if (first_failure) Cancel();
    return;
  }
  ActionHandler* const handler = join_handler_ ? join_handler_ : final_handler_;
  const Common::Error result = join_handler_ ? Common::NoError : error_;
  lock.unlock();
  if (handler) handler->Completed(result);
}

void LazyBarrier::BarrierJob::Cancel() {
  // The final handler may drop the caller's reference while the list is being walked.
  const std::shared_ptr<BarrierJob> self = shared_from_this();
  {
    const std::lock_guard lock(mutex_);
    if (handlers_.empty()) return;
    cancelled_.swap(handlers_);
    if (!error_) error_ = MakeCancelledError(kSource.At("Cancel", 231));
  }
  for (OneActionHandler& handler : cancelled_) handler.Cancel();
}

void LazyBarrier::BarrierJob::Await(ActionHandler*& slot, ActionHandler& handler) {
  std::unique_lock lock(mutex_);
  slot = &handler;
  if (pending_ != 0) return;
  const Common::Error result = error_;
  lock.unlock();
  handler.Completed(result);
}

LazyBarrier::~LazyBarrier() {
  if (!job_) return;
  Detail::ActionAdaptor cancel(std::bind_front(&LazyBarrier::CancelAndJoin, this));
  PerformAndWait(cancel);
}

Common::Error LazyBarrier::Add(Action& action) {
  if (!job_) job_ = std::make_shared<BarrierJob>();
  return job_->Add(action);
}

std::shared_ptr<Job> LazyBarrier::Join(ActionHandler& handler) {
  std::shared_ptr<BarrierJob> job = std::move(job_);
  if (!job) return CompleteSynchronously(handler, Common::NoError);
  job->Join(handler);
  return job;
}

std::shared_ptr<Job> LazyBarrier::CancelAndJoin(ActionHandler& handler) {
  std::shared_ptr<BarrierJob> job = std::move(job_);
  if (!job) return CompleteSynchronously(handler, Common::NoError);
  job->CancelAndJoin(handler);
  return job;
}

}  // namespace Async
