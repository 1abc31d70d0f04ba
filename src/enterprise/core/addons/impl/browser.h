#pragma once

#include <memory>
#include <string>

#include "core/common/text.h"
#include "enterprise/core/addons/impl/addon_handler.h"
#include "enterprise/core/addons/impl/addons_loader.h"

namespace Core {

// Enumerates the add-ons that the agent has loaded, from whichever module.
//
// When the agent refuses to make a loader, that is traced and the browser enumerates nothing.
class AddonBrowser {
 public:
  // `qualifier` goes to the agent's loader provider as it is.
  explicit AddonBrowser(const std::string& qualifier = {});

  bool HasLoader() const { return loader_ != nullptr; }

  // Exceptions of the handler end the enumeration and pass through.
  void Browse(AddonHandler<Addon>& handler) const;

  // The same for the add-ons that offer the interface T.
  template <class T>
  void Browse(AddonHandler<T>& handler) const {
    AddonTypeFilter<T> filter(handler);
    if (loader_) loader_->Browse(filter);
  }

 private:
  void Initialize(const Common::String& name, const std::string& qualifier);

  std::shared_ptr<AddonsLoader> loader_;
};

}  // namespace Core
