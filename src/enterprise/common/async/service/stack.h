#pragma once

#include <memory>
#include <string>

#include "core/common/non_copyable.h"
#include "enterprise/common/async/service/debug_tool.h"

namespace Async {

// The call stack at which work was submitted, linked to the stack of the work that submitted it.
// It never changes, so any thread may read it.
class Stack : Common::NonCopyable {
 public:
  virtual ~Stack() = default;

  virtual int FrameCount() const = 0;
  virtual std::string FrameText(int index) const = 0;
  // One line a frame, across all hand-offs, with a marker line at each.
  virtual std::string Trace() const = 0;
  // Holds its place in the order of operations, and has no effect.
  virtual void Reserved5() const {}
  // Throws std::bad_weak_ptr when the stack is not shared.
  virtual std::shared_ptr<Stack> SharedFromThis() = 0;
  // May be null.
  virtual std::shared_ptr<Stack> Parent() const = 0;
  // Whether it was created while its thread delivered a completion.
  virtual bool IsDelivery() const = 0;
};

class StackService : Common::NonCopyable {
 public:
  virtual ~StackService() = default;

  virtual bool IsTrackingEnabled() const = 0;
  // The calling thread's stack, or an empty one without tracking. It must not outlive the service.
  virtual std::shared_ptr<Stack> CreateStack() = 0;
  virtual const Test::Stack::DebugTool& GetDebugTool() const = 0;
};

}  // namespace Async
