#include "enterprise/core/addons/impl/controller.h"

#include <list>
#include <utility>

#include "enterprise/core/addons/impl/logging_bind.h"

namespace Core {
namespace {

void RunLoadingTrigger(const std::shared_ptr<AddonLoadingTrigger>& trigger, AddonSink& sink) {
  if (trigger) trigger->Run(sink);
}

class Controller final : public AddonController {
 public:
  void AddTrigger(std::unique_ptr<AddonLoadingTrigger>& holder) override {
    triggers_.emplace_back(std::move(holder));
  }

  void RunTriggers(AddonSink& sink) const {
    for (const auto& trigger : triggers_) RunLoadingTrigger(trigger, sink);
  }

 private:
  Logging::Bind bind_;  // First, so that a trigger can still trace while it is destroyed.
  std::list<std::shared_ptr<AddonLoadingTrigger>> triggers_;
};

Controller& GetController() {
  static Controller controller;
  return controller;
}

}  // namespace

AddonController& GetAddonController() { return GetController(); }

void AddLoadingTrigger(std::unique_ptr<AddonLoadingTrigger> trigger) {
  GetAddonController().AddTrigger(trigger);
}

void RunLoadingTriggers(AddonSink& sink) { GetController().RunTriggers(sink); }

}  // namespace Core
