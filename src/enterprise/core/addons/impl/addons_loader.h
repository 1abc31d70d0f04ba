#pragma once

#include <memory>
#include <string>

#include "core/common/error.h"
#include "core/common/text.h"
#include "enterprise/core/addons/impl/addon.h"
#include "enterprise/core/addons/impl/addon_handler.h"

namespace Core {

// The agent's view of the add-ons that it has loaded. The destructor's slots come last.
class AddonsLoader {
 public:
  virtual Common::Error LoadModule(const Common::String& path) = 0;
  // Passes each add-on to the handler, whose exceptions pass through.
  virtual void Browse(AddonHandler<Addon>& handler) = 0;
  virtual ~AddonsLoader() = default;
};

class AddonLoaderProvider {
 public:
  virtual ~AddonLoaderProvider() = default;

  // May throw Common::Error. The texts mean what the agent takes them to mean.
  virtual std::shared_ptr<AddonsLoader> CreateLoader(const Common::String& name,
                                                     const std::string& qualifier) = 0;
};

}  // namespace Core
