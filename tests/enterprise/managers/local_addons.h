#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "core/common/non_copyable.h"
#include "core/common/trace.h"
#include "enterprise/core/addons/impl/loader_provider_client.h"
#include "host/agent/addon_registry.h"

namespace Testing {

// The add-ons that the test program's own copy of the layers finds, while it lives.
class LocalAddons : Common::NonCopyable {
 public:
  LocalAddons() {
    Core::SetAddonLoaderProvider(&registry_.emplace(Common::TraceLevel::Information));
  }
  ~LocalAddons() { registry_.reset(); }

  void Add(std::unique_ptr<Core::Addon> addon) { Core::OfferAddon(*registry_, std::move(addon)); }

 private:
  // Always at one address, because a module asserts when its provider changes.
  static inline std::optional<Host::AddonRegistry> registry_;
};

}  // namespace Testing
