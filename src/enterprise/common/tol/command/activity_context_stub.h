#pragma once

#include <memory>

#include "enterprise/common/tol/command/activity_context.h"
#include "enterprise/common/tol/utils/not_supported_yet.h"

namespace Tol {

// The context of a command that is not running. It drops what it is told and supports nothing.
class ActivityContextStub : public ActivityContext {
 public:
  static ActivityContextStub& Instance();

  void SetResult(std::unique_ptr<Por::Construction::Unit>&) override {}
  Common::Guid Reserved2() override { return {}; }
  Common::Guid Reserved3() override { return {}; }
  Common::Guid Reserved4() override { return {}; }
  std::shared_ptr<const Por::View::Unit> GetActivityData() override { return nullptr; }
  void Reserved6() override {}
  void Reserved7() override {}
  void Reserved8() override {}
  Common::Error Reserved9() override { return NotSupportedYet(); }
  void Reserved10() override {}
  void Reserved11() override { throw NotSupportedYet(); }
  Runtime::ComponentManager* GetComponentManager() override { throw NotSupportedYet(); }
  ActivityUser* GetUser() override { throw NotSupportedYet(); }
  Common::Error PushCancelHandler(CancelHandler*) override { return NotSupportedYet(); }
  Common::Error PopCancelHandler() override { return NotSupportedYet(); }
  void SetDetails(const std::shared_ptr<Por::Construction::Unit>&) override {}
  std::shared_ptr<void> Reserved17() override { return nullptr; }
};

}  // namespace Tol
