#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/common/non_copyable.h"
#include "enterprise/core/addons/impl/addon.h"
#include "enterprise/core/addons/impl/addons_loader.h"

namespace Host {

// Loads modules, owns their add-ons and lets them browse each other.
//
// Load from one thread; afterwards any thread may browse. Destroying the registry unloads the
// modules, so everything that they made must be gone by then: commands, run details and errors,
// also one in flight.
class AddonRegistry final : public Core::AddonSink,
                            public Core::AddonLoaderProvider,
                            Common::NonCopyable {
 public:
  // Every add-on is given `trace_level` in its environment.
  explicit AddonRegistry(std::int32_t trace_level);
  ~AddonRegistry() override;

  // Opens the module and calls its LoadAddons, whose exceptions pass through. Throws
  // Errors::ModuleNotLoaded when the file is no such module.
  void Load(const std::filesystem::path& module);

  // In the order in which they were taken.
  const std::vector<std::unique_ptr<Core::Addon>>& Addons() const { return addons_; }

  // Takes the add-on and gives it its environment.
  void Take(std::unique_ptr<Core::Addon>& holder) override;

  std::shared_ptr<Core::AddonsLoader> CreateLoader(const Common::String& name,
                                                   const std::string& qualifier) override;

 private:
  struct Unload {
    void operator()(void* handle) const;
  };

  const std::int32_t trace_level_;
  std::vector<std::unique_ptr<void, Unload>> modules_;
  std::vector<std::unique_ptr<Core::Addon>> addons_;
};

}  // namespace Host
