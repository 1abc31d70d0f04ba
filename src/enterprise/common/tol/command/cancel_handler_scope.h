#pragma once

#include "core/common/non_copyable.h"
#include "enterprise/common/tol/command/activity_context.h"
#include "enterprise/common/tol/command/cancel_handler.h"

namespace Tol {

// Keeps a handler registered with an activity. Both must outlive the scope.
class CancelHandlerScope : Common::NonCopyable {
 public:
  // Throws the error with which the context refuses the handler.
  CancelHandlerScope(ActivityContext& context, CancelHandler& handler);
  // A failure to withdraw the handler is only traced.
  ~CancelHandlerScope();

 private:
  ActivityContext& context_;
};

}  // namespace Tol
