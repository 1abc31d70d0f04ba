#pragma once

#include <string_view>
#include <typeinfo>

#include "core/common/dynamic_caster.h"
#include "core/common/error.h"
#include "ext/include/runtime/component_manager.h"

namespace Por::Construction {
class UnitFactory;
}

namespace Runtime {

namespace Errors {
inline constexpr Common::ErrorCode ComponentNotFound = 0xAC0002;
inline constexpr Common::ErrorCode IncorrectManager = 0x17E0013;
inline constexpr Common::ErrorCode BadComponentCast = 0x17E0019;
}  // namespace Errors

// Both call the component by its name where that is known, and else by its number.
Common::Error MakeNotFoundError(ComponentId id);
Common::Error MakeBadCastError(ComponentId id, std::string_view interface_name);

// A handle on the agent's component manager, which it does not own.
class ComponentManagerRef {
 public:
  // Takes any pointer; a null one must not be asked for components.
  static ComponentManagerRef Wrap(ComponentManager* manager) {
    return ComponentManagerRef(manager);
  }

  // Throws Errors::IncorrectManager for null.
  static ComponentManagerRef Dereference(ComponentManager* manager);

  ComponentManager* Get() const { return manager_; }

  bool IsRegistered(ComponentId id) const { return manager_->GetComponent(id) != nullptr; }

  // Throws the not-found error, or the bad-cast error when the component lacks the interface.
  template <class Interface>
  Interface& GetInterface(ComponentId id = Interface::kComponentId) const {
    const Common::DynamicCaster* component = manager_->GetComponent(id);
    if (!component) throw MakeNotFoundError(id);
    Interface* found = Common::FindInterface<Interface>(*component);
    if (!found) throw MakeBadCastError(id, typeid(Interface).name());
    return *found;
  }

 private:
  explicit ComponentManagerRef(ComponentManager* manager) : manager_(manager) {}

  ComponentManager* manager_;
};

// The factory of the agent's unit-factory library, which is the same for every manager.
Por::Construction::UnitFactory* GetUnitFactory(const ComponentManagerRef& components);

}  // namespace Runtime
