#pragma once

#include <memory>

#include "enterprise/core/addons/impl/addon.h"

// The module's loading triggers: add-ons that a layer offers on its own whenever the agent calls
// LoadAddons. The list is not locked, so triggers are added only while the module loads.
namespace Core {

class AddonLoadingTrigger {
 public:
  virtual ~AddonLoadingTrigger() = default;

  virtual void Run(AddonSink& sink) = 0;
};

class AddonController {
 public:
  virtual ~AddonController() = default;

  // Takes the trigger by emptying `holder`.
  virtual void AddTrigger(std::unique_ptr<AddonLoadingTrigger>& holder) = 0;
};

// The module's one controller. From the first call until unload, every trace of the module goes to
// the agent's logging library.
AddonController& GetAddonController();

// Adds a trigger to that controller.
void AddLoadingTrigger(std::unique_ptr<AddonLoadingTrigger> trigger);

// Runs that controller's triggers in the order in which they were added. Exceptions pass through.
void RunLoadingTriggers(AddonSink& sink);

}  // namespace Core
