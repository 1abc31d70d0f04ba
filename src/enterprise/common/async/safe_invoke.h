#pragma once

#include <type_traits>

#include "core/common/error.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/job.h"
#include "enterprise/common/async/operation_description.h"

// Calls into code that the framework does not control. Only a Common::Error is ever caught: an
// exception of another type passes through.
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

// For calls whose failure nobody could act on: what they throw is traced.
void SafeComplete(ActionHandler& handler, const Common::Error& error);
void SafeCancel(Job& job);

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
