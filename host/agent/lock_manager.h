#pragma once

#include <memory>

#include "core/common/dynamic_caster.h"
#include "core/common/text.h"
#include "ext/include/locking/lock_manager.h"

namespace Host {

class LockTable;

// Exclusive locks on named resources, granted in the order of asking. Any thread may use them.
//
// A free resource is granted inside Acquire, and a busy one on the thread that releases it. Only
// Release frees a resource. A cancelled waiter gets the job framework's cancellation as its cause,
// on the cancelling thread. The locks may outlive the manager.
class LockManager final : public Locking::LockManager, public Common::DynamicCasterImpl {
 public:
  LockManager();

  std::shared_ptr<Locking::Lock> CreateLock(Common::String resource) override;

 private:
  const std::shared_ptr<LockTable> table_;
};

}  // namespace Host
