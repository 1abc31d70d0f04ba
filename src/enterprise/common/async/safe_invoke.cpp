#include "enterprise/common/async/safe_invoke.h"

#include <cxxabi.h>

#include <exception>

#include "core/common/messages.h"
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

Common::Error DescribeAnyCurrentException(const OperationDescription& description) {
  const SafeOperationDescription safe(description);
  try {
    throw;
  } catch (const Common::Error& error) {
    return safe.DescribeException(error);
  } catch (const abi::__forced_unwind&) {
    throw;  // The thread is being cancelled, and must unwind to its end.
  } catch (const std::exception& exception) {
    return safe.DescribeStdException(exception);
  } catch (...) {
    return safe.DescribeUnknownException();
  }
}

void SafeComplete(ActionHandler& handler, const Common::Error& error) {
  TraceThrown([&] { handler.Completed(error); });
}

void SafeCancel(Job& job) {
  TraceThrown([&] { job.Cancel(); });
}

void CompleteOnOwnThread(ActionHandler& handler, const Common::Error& error,
                         Common::LineTag location) {
  try {
    handler.Completed(error);
  } catch (...) {
    const DebugTraceTextDescription description(
        Errors::CompletionException, Messages::ExceptionInCompletion,
        Messages::StdExceptionInCompletion, Messages::UnknownExceptionInCompletion, location);
    TraceFailure(Common::TraceLevel::HandledFailure, DescribeAnyCurrentException(description));
  }
}

}  // namespace Async
