#pragma once

#include "core/common/non_copyable.h"
#include "core/common/text.h"

namespace Tol {

struct LockRequest {
  Common::String Resource;
  Common::String Parameter;  // For the agent's lock manager.
};

// Where a command declares the locks that its run needs.
class LockList : Common::NonCopyable {
 public:
  virtual ~LockList() = default;

  // Of several requests for one resource, the first counts.
  virtual void AddLock(const LockRequest& request) = 0;
};

}  // namespace Tol
