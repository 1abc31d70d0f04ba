#pragma once

#include <cstdint>

#include "core/common/dynamic_caster.h"

namespace Runtime {

using ComponentId = std::uint32_t;

// The agent's services, by number.
class ComponentManager {
 public:
  virtual ~ComponentManager() = default;

  // The component, which stays the agent's, or null.
  virtual Common::DynamicCaster* GetComponent(ComponentId id) = 0;
};

}  // namespace Runtime
