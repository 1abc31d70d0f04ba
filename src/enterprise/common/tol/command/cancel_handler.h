#pragma once

#include "core/common/error.h"
#include "core/common/non_copyable.h"

namespace Tol {

// Hears that an activity is being cancelled, on whichever thread cancels it.
class CancelHandler : Common::NonCopyable {
 public:
  virtual ~CancelHandler() = default;

  virtual Common::Error Cancel(const Common::Error& reason) = 0;
};

}  // namespace Tol
