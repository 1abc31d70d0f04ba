#pragma once

#include <memory>

#include "enterprise/common/async/action.h"
#include "ext/include/locking/lock_manager.h"

namespace Tol {

// The acquisition of one lock as an action. It fails with Errors::LockNotObtained.
class AcquireLock final : public Async::Action {
 public:
  // `result` receives the held lock before the handler is completed, and must live until then.
  AcquireLock(std::shared_ptr<Locking::Lock> lock, std::shared_ptr<Locking::HeldLock>& result);

  std::shared_ptr<Async::Job> Perform(Async::ActionHandler& handler) override;

 private:
  const std::shared_ptr<Locking::Lock> lock_;
  std::shared_ptr<Locking::HeldLock>& result_;
};

}  // namespace Tol
