#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/common/error.h"
#include "core/common/mutex.h"
#include "enterprise/common/runtime/component_registry.h"
#include "enterprise/common/tol/command/base_factory.h"
#include "enterprise/common/tol/command/factory_addon.h"
#include "enterprise/core/addons/impl/addon_impl.h"

namespace Tol {

// An add-on that makes its factory on first demand and keeps it. Any thread may ask for it.
class BaseFactoryAddon : public Core::AddonImpl, public FactoryAddon {
 public:
  std::int32_t GetVersion() const override { return 1; }

  Common::Error GetFactory(Runtime::ComponentManager* components,
                           CommandFactory*& factory) override;
  void ReleaseFactory() override;

 protected:
  BaseFactoryAddon();

  // The two ways to make the factory. CreateFactory, null by default, is tried first, and its
  // factory is given the component manager afterwards.
  virtual std::unique_ptr<CommandFactory> MakeFactory(Runtime::ComponentManager* components) = 0;
  virtual std::unique_ptr<BaseCommandFactory> CreateFactory();

  // Called by every ReleaseFactory, while the factory, if any, is still there.
  virtual void OnReleaseFactory();

 private:
  std::unique_ptr<CommandFactory> BuildFactory();

  Common::Mutex mutex_;
  std::unique_ptr<CommandFactory> factory_;
  std::optional<Runtime::ComponentManagerRef> components_;
};

}  // namespace Tol
