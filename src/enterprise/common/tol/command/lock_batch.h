#pragma once

#include <list>
#include <map>
#include <memory>

#include "core/common/error.h"
#include "core/common/text.h"
#include "enterprise/common/async/job_control.h"
#include "enterprise/common/tol/command/cancel_handler_stack.h"
#include "enterprise/common/tol/command/command_base.h"
#include "enterprise/common/tol/command/lock_list.h"
#include "ext/include/locking/lock_manager.h"

namespace Tol {

// The locks of one run, held until the batch is destroyed.
//
// Every batch takes its locks in ascending order of resource, so two commands cannot deadlock. Only
// Cancel() may come from another thread.
class CommandBase::LockBatch final : public LockList, public CancelHandler {
 public:
  // The batch is the top of `cancel_handlers` for as long as it lives.
  LockBatch(Locking::LockManager& manager, CancelHandlerStack& cancel_handlers);
  ~LockBatch() override;

  void AddLock(const LockRequest& request) override;
  Common::Error Cancel(const Common::Error& reason) override;

  // Blocks until every lock is held. On an error, releases what it has and throws.
  void Acquire();

 private:
  void AcquireOne(const std::shared_ptr<Locking::Lock>& lock);
  // Last acquired first. Failures are only traced.
  void Release() noexcept;

  Locking::LockManager& manager_;
  CancelHandlerStack& cancel_handlers_;
  std::map<Common::String, std::shared_ptr<Locking::Lock>> pending_;  // By resource.
  std::list<std::shared_ptr<Locking::HeldLock>> held_;  // The last is null until it is granted.
  Async::JobControl control_;
};

}  // namespace Tol
