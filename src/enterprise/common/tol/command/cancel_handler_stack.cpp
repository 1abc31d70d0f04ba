#include "enterprise/common/tol/command/cancel_handler_stack.h"

#include <algorithm>
#include <cstddef>
#include <mutex>

#include "core/common/trace.h"

namespace Tol {
namespace {

void CancelAndTrace(CancelHandler& handler, const Common::Error& reason) {
  if (const Common::Error error = handler.Cancel(reason)) {
    Common::TraceError(Common::TraceLevel::Diagnostic, error);
  }
}

}  // namespace

void CancelHandlerStack::Push(CancelHandler& handler) {
  const std::lock_guard lock(mutex_);
  handlers_.push_back(&handler);
  if (cancelled_) CancelAndTrace(handler, reason_);
}

void CancelHandlerStack::Pop() {
  const std::lock_guard lock(mutex_);
  if (!handlers_.empty()) handlers_.pop_back();
}

Common::Error CancelHandlerStack::Cancel(const Common::Error& reason) {
  const std::lock_guard lock(mutex_);
  cancelled_ = true;
  reason_ = reason;
  // By position, because a handler may push or pop.
  for (std::size_t left = handlers_.size(); left > 0; left = std::min(left - 1, handlers_.size())) {
    CancelAndTrace(*handlers_[left - 1], reason);
  }
  return {};
}

}  // namespace Tol
