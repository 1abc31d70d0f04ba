#include "enterprise/common/async/safe_invoke.h"

#include "core/common/trace.h"
#include "enterprise/common/async/error.h"

namespace Async {
namespace {

template <class Call>
void TraceThrown(Call call) {
  try {
    call();
  } catch (const Common::Error& thrown) {
    TraceFailure(Common::TraceLevel::HandledFailure, thrown);
  }
}

}  // namespace

Common::Error DescribeCurrentException(const OperationDescription& description) {
  try {
    throw;
  } catch (const Common::Error& error) {
    return SafeOperationDescription(description).DescribeException(error);
  }
}

void SafeComplete(ActionHandler& handler, const Common::Error& error) {
  TraceThrown([&] { handler.Completed(error); });
}

void SafeCancel(Job& job) {
  TraceThrown([&] { job.Cancel(); });
}

}  // namespace Async
