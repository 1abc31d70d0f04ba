#include "enterprise/common/tol/command/lock_batch.h"

#include <utility>

#include "core/common/error_kind.h"
#include "core/common/format_message.h"
#include "core/common/messages.h"
#include "enterprise/common/async/waiting_handler.h"
#include "enterprise/common/tol/command/async_lock.h"
#include "enterprise/common/tol/command/source.h"
#include "enterprise/common/tol/errors.h"
#include "enterprise/common/tol/utils/clean_up.h"

namespace Tol {
namespace {

// The name is only for the report, so a lock that cannot tell it is still released.
void ReleaseLock(Locking::HeldLock& lock) noexcept {
  Common::String name;
  const auto attempt = [&name](auto step) {
    CleanUp([&]() -> Common::Error {
      try {
        step();
      } catch (const Common::Error& cause) {
        return Common::MakeTraceLevelError(
                   Errors::LockNotReleased,
                   Common::FormatMessage(Messages::CannotReleaseLock, {name}),
                   kCommandSource.At("Release", 706))
            .SetSubError(cause);
      }
      return {};
    });
  };
  attempt([&] { name = lock.GetName(); });
  attempt([&] { lock.Release(); });
}

}  // namespace

CommandBase::LockBatch::LockBatch(Locking::LockManager& manager,
                                  CancelHandlerStack& cancel_handlers)
    : manager_(manager), cancel_handlers_(cancel_handlers) {
  cancel_handlers_.Push(*this);
}

CommandBase::LockBatch::~LockBatch() {
  cancel_handlers_.Pop();
  Release();
}

void CommandBase::LockBatch::AddLock(const LockRequest& request) {
  const std::shared_ptr<Locking::Lock> lock = manager_.CreateLock(request.Resource);
  lock->SetParameter(request.Parameter);
  pending_.try_emplace(lock->GetResource(), lock);
}

Common::Error CommandBase::LockBatch::Cancel(const Common::Error&) {
  control_.Cancel();
  return {};
}

void CommandBase::LockBatch::Acquire() {
  try {
    for (; !pending_.empty(); pending_.erase(pending_.begin())) {
      AcquireOne(pending_.begin()->second);
    }
  } catch (const Common::Error&) {
    Release();
    throw;
  }
}

void CommandBase::LockBatch::AcquireOne(const std::shared_ptr<Locking::Lock>& lock) {
  // The grant goes straight into the held list, so it is released however the wait ends.
  AcquireLock action(lock, held_.emplace_back());
  Async::WaitingHandler waiter;
  control_.Perform(action, &waiter, nullptr);
  if (const Common::Error error = waiter.Wait()) error.Throw();
}

void CommandBase::LockBatch::Release() noexcept {
  for (; !held_.empty(); held_.pop_back()) {
    if (held_.back()) ReleaseLock(*held_.back());
  }
}

}  // namespace Tol
