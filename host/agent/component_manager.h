#pragma once

#include <map>

#include "core/common/dynamic_caster.h"
#include "ext/include/runtime/component_manager.h"

namespace Host {

// Fill it from one thread; afterwards any thread may ask it.
class ComponentManager final : public Runtime::ComponentManager {
 public:
  // The component is not owned, and null takes it out.
  void Set(Runtime::ComponentId id, Common::DynamicCaster* component) {
    components_[id] = component;
  }

  Common::DynamicCaster* GetComponent(Runtime::ComponentId id) override {
    const auto found = components_.find(id);
    return found == components_.end() ? nullptr : found->second;
  }

 private:
  std::map<Runtime::ComponentId, Common::DynamicCaster*> components_;
};

}  // namespace Host
