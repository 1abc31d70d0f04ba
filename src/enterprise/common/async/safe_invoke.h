#pragma once

#include <type_traits>

#include "core/common/error.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/job.h"
#include "enterprise/common/async/operation_description.h"

// Calls into code that the framework does not control. On the caller's thread only a Common::Error
// is ever caught: an exception of another type passes through, to the caller. On a thread that the
// library owns no one else could catch it, so the forms for such a thread take every type but the
// unwinding that cancels the thread.
namespace Async {

// To be called while an exception is being handled.
Common::Error DescribeCurrentException(const OperationDescription& description);

// The error that `function` returns, if it returns one, or the description of the one it throws.
template <class Function>
Common::Error SafeInvoke(Function&& function, const OperationDescription& description) {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Function&>>) {
      function();
      return {};
    } else {
      return function();
    }
  } catch (const Common::Error&) {
    return DescribeCurrentException(description);
  }
}

// To be called while an exception of any type is being handled, on a thread that the library owns.
Common::Error DescribeAnyCurrentException(const OperationDescription& description);

// SafeInvoke for a thread that the library owns: an exception of any type is described.
template <class Function>
Common::Error SafeInvokeOnOwnThread(Function&& function, const OperationDescription& description) {
  try {
    return SafeInvoke(function, description);
  } catch (...) {
    return DescribeAnyCurrentException(description);
  }
}

// For calls whose failure nobody could act on: what they throw is traced.
void SafeComplete(ActionHandler& handler, const Common::Error& error);
void SafeCancel(Job& job);

// SafeComplete for a thread that the library owns. An exception of any type is traced as one that
// occurred while handling the completion, at `location`.
void CompleteOnOwnThread(ActionHandler& handler, const Common::Error& error,
                         Common::LineTag location);

// Calls `body` and then, however that ended, `finally`. Unlike the action of a scope exit,
// `finally` may throw.
template <class Body, class Finally>
void TryFinally(Body body, Finally finally) {
  try {
    body();
  } catch (...) {
    finally();
    throw;
  } finally();
}

}  // namespace Async
