#pragma once

#include "core/common/error.h"
#include "core/common/non_copyable.h"

namespace Async {

// A blocking piece of work for the service's threads.
class Work : Common::NonCopyable {
 public:
  virtual ~Work() = default;

  virtual Common::Error Execute() = 0;

  // Asks Execute to return early. Comes from another thread, possibly just before or after Execute.
  virtual void Cancel() = 0;
};

}  // namespace Async
