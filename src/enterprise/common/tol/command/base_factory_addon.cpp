#include "enterprise/common/tol/command/base_factory_addon.h"

#include <mutex>

namespace Tol {

BaseFactoryAddon::BaseFactoryAddon() { Register<FactoryAddon>(this); }

Common::Error BaseFactoryAddon::GetFactory(Runtime::ComponentManager* components,
                                           CommandFactory*& factory) {
  const std::lock_guard lock(mutex_);
  if (!factory_) {
    components_ = Runtime::ComponentManagerRef::Wrap(components);
    try {
      factory_ = BuildFactory();
    } catch (const Common::Error& error) {
      return error;
    }
  }
  factory = factory_.get();
  return {};
}

void BaseFactoryAddon::ReleaseFactory() {
  const std::lock_guard lock(mutex_);
  OnReleaseFactory();
  factory_.reset();
}

std::unique_ptr<BaseCommandFactory> BaseFactoryAddon::CreateFactory() { return nullptr; }

void BaseFactoryAddon::OnReleaseFactory() {}

std::unique_ptr<CommandFactory> BaseFactoryAddon::BuildFactory() {
  std::unique_ptr<BaseCommandFactory> factory = CreateFactory();
  if (!factory) return MakeFactory(components_->Get());
  factory->SetComponentManager(components_->Get());
  return factory;
}

}  // namespace Tol
