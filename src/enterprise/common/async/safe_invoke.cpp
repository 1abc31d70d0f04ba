#include "enterprise/common/async/safe_invoke.h"

#include "core/common/trace.h"
#include "enterprise/common/async/error.h"

namespace Async {

Common::Error DescribeCurrentException(const OperationDescription& description) {
  try {
    throw;
  } catch (const Common::Error& error) {
    return SafeOperationDescription(description).DescribeException(error);
  }
}

void SafeComplete(ActionHandler& handler, const Common::Error& error) {
  try {
    handler.Completed(error);
  } catch (const Common::Error& thrown) {
    TraceFailure(Common::TraceLevel::HandledFailure, thrown);
  }
}

}  // namespace Async
