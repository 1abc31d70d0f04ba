#include "enterprise/common/tol/command/async_lock.h"

#include <new>
#include <utility>

#include "core/common/error.h"
#include "core/common/format_message.h"
#include "core/common/messages.h"
#include "enterprise/common/async/base_job.h"
#include "enterprise/common/tol/errors.h"

namespace Tol {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/tol/command/async_lock"};

// The waiting thread needs an answer even when there is no memory to word it.
Common::Error DescribeFailure(const Common::String& resource, const Common::Error& cause) noexcept {
  try {
    return Common::Error(Errors::LockNotObtained,
                         Common::FormatMessage(Messages::CannotObtainLock, {resource}),
                         kSource.At("OnError", 41))
        .SetSubError(cause);
  } catch (const std::bad_alloc&) {
    return Common::Error(Common::GetFallbackErrorRecord());
  }
}

class LockAcquisitionHandler final : public Locking::Acquirer {
 public:
  LockAcquisitionHandler(std::shared_ptr<Locking::HeldLock>& result, Async::ActionHandler& handler)
      : result_(result), handler_(handler) {}

  void OnAcquired(std::shared_ptr<Locking::HeldLock>& held) override {
    result_.swap(held);
    handler_.Completed({});
  }

  void OnError(const Common::String& resource, const Common::Error& cause) override {
    handler_.Completed(DescribeFailure(resource, cause));
  }

 private:
  std::shared_ptr<Locking::HeldLock>& result_;
  Async::ActionHandler& handler_;
};

class LockAcquisitionJob final : public Async::BaseJob {
 public:
  void Start(Locking::Lock& lock, std::shared_ptr<Locking::Acquirer> acquirer) {
    acquisition_ = lock.Acquire(std::move(acquirer));
  }

  void Cancel() override {
    if (acquisition_) acquisition_->Cancel();
  }

 private:
  std::shared_ptr<Locking::Acquisition> acquisition_;
};

}  // namespace

AcquireLock::AcquireLock(std::shared_ptr<Locking::Lock> lock,
                         std::shared_ptr<Locking::HeldLock>& result)
    : lock_(std::move(lock)), result_(result) {}

std::shared_ptr<Async::Job> AcquireLock::Perform(Async::ActionHandler& handler) {
  // The job is made first: once the agent has the acquirer, nothing may throw.
  auto job = std::make_shared<LockAcquisitionJob>();
  job->Start(*lock_, std::make_shared<LockAcquisitionHandler>(result_, handler));
  return job;
}

}  // namespace Tol
