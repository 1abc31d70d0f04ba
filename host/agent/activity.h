#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/text.h"
#include "enterprise/common/por/unit.h"
#include "enterprise/common/tol/command/activity_context.h"

namespace Host {

// The context of one run. It keeps what the command reports, to be read once Run has returned.
//
// Cancel() may come from any thread, before or during the run; the rest is for the run's thread.
// The details belong to the command's module, so an activity must not outlive that.
class Activity : public Tol::ActivityContext {
 public:
  // `components` is not owned. `data` is what the agent knows about the activity.
  explicit Activity(Runtime::ComponentManager* components, Common::String user_name = u"root",
                    std::shared_ptr<const Por::View::Unit> data = nullptr);

  // Cancels the handlers that are registered, and every one that is pushed later.
  void Cancel(const Common::Error& reason = {});

  // Null until the command has reported them.
  const Por::Construction::Unit* Result() const { return result_.get(); }
  const Por::Construction::Unit* Details() const { return details_.get(); }

  void SetResult(std::unique_ptr<Por::Construction::Unit>& result) override;
  std::shared_ptr<const Por::View::Unit> GetActivityData() override { return data_; }
  Runtime::ComponentManager* GetComponentManager() override { return components_; }
  Tol::ActivityUser* GetUser() override { return user_.get(); }
  Common::Error PushCancelHandler(Tol::CancelHandler* handler) override;
  Common::Error PopCancelHandler() override;
  void SetDetails(const std::shared_ptr<Por::Construction::Unit>& details) override;

 private:
  Common::Guid Reserved2() override { return {}; }
  Common::Guid Reserved3() override { return {}; }
  Common::Guid Reserved4() override { return {}; }
  void Reserved6() override {}
  void Reserved7() override {}
  void Reserved8() override {}
  Common::Error Reserved9() override { return {}; }
  void Reserved10() override {}
  void Reserved11() override {}
  std::shared_ptr<void> Reserved17() override { return nullptr; }

  Runtime::ComponentManager* const components_;
  const std::unique_ptr<Tol::ActivityUser> user_;
  const std::shared_ptr<const Por::View::Unit> data_;
  std::unique_ptr<Por::Construction::Unit> result_;
  std::shared_ptr<Por::Construction::Unit> details_;

  std::mutex mutex_;  // Held while handlers are cancelled, so that a popped one is never in use.
  std::vector<Tol::CancelHandler*> handlers_;
  bool cancelled_ = false;
  Common::Error reason_;
};

}  // namespace Host
