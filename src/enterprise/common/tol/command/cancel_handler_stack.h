#pragma once

#include <vector>

#include "core/common/error.h"
#include "core/common/mutex.h"
#include "enterprise/common/tol/command/cancel_handler.h"

namespace Tol {

// Passes a cancellation on to several handlers, which it does not own. Once cancelled, it stays so.
//
// Any thread may call it. Push and Pop wait for a cancellation that is under way on another thread,
// so a handler may be destroyed as soon as it is popped. A handler may itself push and pop.
class CancelHandlerStack final : public CancelHandler {
 public:
  // On a cancelled stack, cancels `handler` before returning.
  void Push(CancelHandler& handler);
  void Pop();

  // Cancels the handlers, last pushed first. Their errors are only traced.
  Common::Error Cancel(const Common::Error& reason) override;

 private:
  std::vector<CancelHandler*> handlers_;
  Common::Mutex mutex_;
  bool cancelled_ = false;
  Common::Error reason_;
};

}  // namespace Tol
