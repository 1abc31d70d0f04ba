#include "enterprise/common/tol/command/cancel_handler_scope.h"

#include "core/common/error.h"
#include "enterprise/common/tol/utils/clean_up.h"

namespace Tol {

CancelHandlerScope::CancelHandlerScope(ActivityContext& context, CancelHandler& handler)
    : context_(context) {
  if (const Common::Error error = context_.PushCancelHandler(&handler)) error.Throw();
}

CancelHandlerScope::~CancelHandlerScope() {
  CleanUp([this] { return context_.PopCancelHandler(); });
}

}  // namespace Tol
