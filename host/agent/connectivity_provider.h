#pragma once

#include <cstdint>
#include <memory>

#include "core/common/dynamic_caster.h"
#include "core/common/text.h"
#include "ext/include/runtime/connectivity_provider.h"

namespace Host {

// Reaches no real machine: every binding is an empty session with an identifier of its own.
class ConnectivityProvider final : public Runtime::ConnectivityProvider,
                                   public Common::DynamicCasterImpl {
 public:
  ConnectivityProvider();

  std::unique_ptr<Runtime::MachineConnector> OpenMachine(std::int32_t number,
                                                         const Common::String& machine) override;
};

}  // namespace Host
