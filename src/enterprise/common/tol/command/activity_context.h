#pragma once

#include <memory>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/non_copyable.h"
#include "core/common/text.h"
#include "enterprise/common/por/unit.h"
#include "enterprise/common/tol/command/cancel_handler.h"
#include "ext/include/runtime/component_manager.h"

// Operations named Reserved are the agent's own. They only keep their slots here.
namespace Tol {

// The user on whose behalf an activity runs.
class ActivityUser {
 public:
  virtual ~ActivityUser() = default;

  virtual void Reserved1() = 0;
  virtual Common::Error GetName(Common::String& name) const = 0;
};

// The agent's side of one run of a command, called on the thread of the run.
class ActivityContext : Common::NonCopyable {
 public:
  virtual ~ActivityContext() = default;

  // The context keeps the result by emptying the holder; what it leaves there is destroyed.
  virtual void SetResult(std::unique_ptr<Por::Construction::Unit>& result) = 0;

  virtual Common::Guid Reserved2() = 0;
  virtual Common::Guid Reserved3() = 0;
  virtual Common::Guid Reserved4() = 0;

  // What the agent knows about the activity, or null.
  virtual std::shared_ptr<const Por::View::Unit> GetActivityData() = 0;

  virtual void Reserved6() = 0;
  virtual void Reserved7() = 0;
  virtual void Reserved8() = 0;
  virtual Common::Error Reserved9() = 0;
  virtual void Reserved10() = 0;
  virtual void Reserved11() = 0;

  virtual Runtime::ComponentManager* GetComponentManager() = 0;
  // Never null.
  virtual ActivityUser* GetUser() = 0;

  // From its push until its pop has returned, any thread may cancel the handler.
  virtual Common::Error PushCancelHandler(CancelHandler* handler) = 0;
  virtual Common::Error PopCancelHandler() = 0;

  // Describes the run, for the activity's history.
  virtual void SetDetails(const std::shared_ptr<Por::Construction::Unit>& details) = 0;

  virtual std::shared_ptr<void> Reserved17() = 0;
};

}  // namespace Tol
