#pragma once

#include <cstdint>
#include <memory>

#include "core/common/guid.h"
#include "core/common/non_copyable.h"
#include "core/common/trace.h"
#include "enterprise/common/por/unit.h"
#include "enterprise/common/tol/command/command.h"
#include "enterprise/common/tol/command/command_factory.h"
#include "host/agent/addon_registry.h"
#include "host/agent/component_manager.h"
#include "host/agent/connectivity_provider.h"
#include "host/agent/lock_manager.h"

namespace Host {

// A stand-in for the backup agent: its add-ons, and the components that every run needs.
//
//   Host::Agent agent;
//   agent.Addons().Load(library);
//   Tol::CommandFactory& factory = agent.GetFactory(command_id);
//   const auto command = Host::CreateCommand(factory, *factory.BuildDefaultArgument());
//   Host::Activity activity(&agent.Components());
//   const Common::Error error = command->Run(activity);
//
// Set it up from one thread; afterwards commands may run on any number. It must outlive whatever
// its modules made (see AddonRegistry).
class Agent : Common::NonCopyable {
 public:
  explicit Agent(std::int32_t trace_level = Common::TraceLevel::Information);

  AddonRegistry& Addons() { return addons_; }
  ComponentManager& Components() { return components_; }

  // The factory stays its add-on's. Throws the error of a factory add-on that fails, and
  // Errors::CommandNotAvailable when none offers the command.
  Tol::CommandFactory& GetFactory(const Common::Guid& command_id);

 private:
  ConnectivityProvider connectivity_;
  LockManager locks_;
  ComponentManager components_;
  AddonRegistry addons_;
};

// Never null: throws the factory's error, or Errors::CommandNotAvailable when it makes nothing.
std::unique_ptr<Tol::Command> CreateCommand(Tol::CommandFactory& factory,
                                            const Por::View::Unit& argument);

}  // namespace Host
