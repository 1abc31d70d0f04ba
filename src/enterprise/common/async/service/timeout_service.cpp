#include "enterprise/common/async/service/timeout_service.h"

#include <cxxabi.h>

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <utility>

#include "core/common/event.h"
#include "core/common/mutex.h"
#include "core/common/scope_exit.h"
#include "core/common/timeout.h"
#include "core/common/trace.h"
#include "enterprise/common/async/action_adaptor.h"
#include "enterprise/common/async/base_job.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/or_job.h"
#include "enterprise/common/async/safe_invoke.h"

namespace Async {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/async/service/timeout_service"};

class ServiceImpl final : public TimeoutService {
 public:
  explicit ServiceImpl(ThreadEnvironmentAccessor& accessor) : accessor_(accessor) {}
  ~ServiceImpl() override { ServiceImpl::Stop(); }

  void Stop() override;

  std::shared_ptr<Job> StartTimeout(Common::LineTag location, std::uint32_t millisec,
                                    ActionHandler& handler) override {
    return StartTimeoutWithError(location, millisec, Common::NoError, handler);
  }

  std::unique_ptr<Action> MakeTimeoutAction(Common::LineTag location,
                                            std::uint32_t millisec) override {
    auto start = std::bind_front(&ServiceImpl::StartTimeout, this, location, millisec);
    return std::make_unique<ActionRefAdaptor<decltype(start)>>(start);
  }

  std::shared_ptr<Job> PerformWithTimeout(Common::LineTag location, Action& action,
                                          std::uint32_t millisec,
                                          const Common::Error& timeout_error,
                                          ActionHandler& handler) override {
    ActionRefAdaptor timeout(std::bind_front(&ServiceImpl::StartTimeoutWithError, this, location,
                                             millisec, timeout_error));
    return StartOrJob(action, timeout, handler);
  }

 private:
  class TimeoutJob;
  using Jobs = std::list<std::shared_ptr<TimeoutJob>>;

  std::shared_ptr<Job> StartTimeoutWithError(Common::LineTag location, std::uint32_t millisec,
                                             const Common::Error& error, ActionHandler& handler);
  bool AddTimeout(const std::shared_ptr<TimeoutJob>& job);
  void RemoveTimeout(Jobs::iterator node);
  std::shared_ptr<TimeoutJob> FindPendingJob();

  Common::Mutex mutex_;
  Jobs jobs_;
  // The timeout of the job removed last. Whoever destroys it waits for its callback's thread, which
  // has waited for the one before, so none of them outlives the service.
  std::unique_ptr<Common::Timeout> parked_timeout_;
  Common::Event idle_{Common::Event::kManualReset, /*initially_signalled=*/true};
  bool stopped_ = false;
  ThreadEnvironmentAccessor& accessor_;
};

// The time running out, a cancellation and Stop compete for the handler. The one that takes it
// completes it and removes the job from the service; the others touch nothing more.
class ServiceImpl::TimeoutJob final : public BaseJob {
 public:
  TimeoutJob(ServiceImpl& service, Common::Error error, ActionHandler& handler)
      : service_(service),
        environment_(service.accessor_.Capture()),
        error_(std::move(error)),
        handler_(&handler) {}

  void Arm(std::uint32_t millisec) {
    try {
      const Common::ScopeExit announce([this] { armed_.Set(); });
      timeout_ = std::make_unique<Common::Timeout>(OnTimeout, this, millisec, /*own_thread=*/true);
    } catch (...) {
      if (!TakeHandler()) return;  // Stop came first, and completes it.
      service_.RemoveTimeout(node_);
      throw;
    }
  }

  void Cancel() override { Abort(MakeCancelledError(kSource.At("Cancel", 104))); }

  void Abort(const Common::Error& error) {
    ActionHandler* const handler = TakeHandler();
    if (!handler) return;
    const Common::ScopeExit remove([this] { service_.RemoveTimeout(node_); });
    if (timeout_) timeout_->Cancel();
    SafeComplete(*handler, error);
  }

  bool IsPending() const { return handler_ != nullptr; }

 private:
  friend ServiceImpl;

  static std::uint32_t OnTimeout(void* context) {
    TimeoutJob& job = *static_cast<TimeoutJob*>(context);
    if (ActionHandler* const handler = job.TakeHandler()) {
      const Common::ScopeExit remove([&job] { job.service_.RemoveTimeout(job.node_); });
      // The handler is taken, so it is completed even where its environment cannot be applied.
      std::optional<ThreadEnvironmentScope> scope;
      try {
        scope.emplace(job.service_.accessor_, job.environment_);
      } catch (const abi::__forced_unwind&) {
        throw;  // The thread is being cancelled, and must unwind to its end.
      } catch (...) {
        Common::TraceCurrentException(Common::TraceLevel::HandledFailure, "a thread environment");
      }
      CompleteOnOwnThread(*handler, job.error_, kSource.At("OnTimeout", __LINE__));
    }
    return 0;
  }

  // The winner needs the timeout, which may fire, or be stopped, before Arm has stored it.
  ActionHandler* TakeHandler() {
    ActionHandler* const handler = handler_.exchange(nullptr);
    if (handler) armed_.Wait();
    return handler;
  }

  ServiceImpl& service_;
  Jobs::iterator node_;
  const std::shared_ptr<ThreadEnvironment> environment_;
  const Common::Error error_;
  std::atomic<ActionHandler*> handler_;
  std::unique_ptr<Common::Timeout> timeout_;
  Common::Event armed_{Common::Event::kManualReset};
};

std::shared_ptr<Job> ServiceImpl::StartTimeoutWithError(Common::LineTag /*location*/,
                                                        std::uint32_t millisec,
                                                        const Common::Error& error,
                                                        ActionHandler& handler) {
  auto job = std::make_shared<TimeoutJob>(*this, error, handler);
  if (!AddTimeout(job)) return CompleteSynchronously(handler, *GetTimeoutError());
  job->Arm(millisec);
  return job;
}

bool ServiceImpl::AddTimeout(const std::shared_ptr<TimeoutJob>& job) {
  const std::lock_guard lock(mutex_);
  if (stopped_) return false;
  job->node_ = jobs_.insert(jobs_.end(), job);
  idle_.Reset();
  return true;
}

void ServiceImpl::RemoveTimeout(Jobs::iterator node) {
  // Both are released after the lock.
  std::shared_ptr<TimeoutJob> job;
  std::unique_ptr<Common::Timeout> previous;

  const std::lock_guard lock(mutex_);
  job = std::move(*node);
  if (job->timeout_) previous = std::exchange(parked_timeout_, std::move(job->timeout_));
  jobs_.erase(node);
  if (jobs_.empty()) idle_.Set();
}

std::shared_ptr<ServiceImpl::TimeoutJob> ServiceImpl::FindPendingJob() {
  const std::lock_guard lock(mutex_);
  for (const auto& job : jobs_) {
    if (job->IsPending()) return job;
  }
  return nullptr;
}

void ServiceImpl::Stop() {
  {
    const std::lock_guard lock(mutex_);
    if (std::exchange(stopped_, true)) return;
  }
  while (const auto job = FindPendingJob()) job->Abort(*GetTimeoutError());
  idle_.Wait();
  // The thread that set the event may still be holding the lock.
  const std::lock_guard lock(mutex_);
}

}  // namespace

std::unique_ptr<TimeoutService> CreateTimeoutService(ThreadEnvironmentAccessor& accessor) {
  return std::make_unique<ServiceImpl>(accessor);
}

}  // namespace Async
