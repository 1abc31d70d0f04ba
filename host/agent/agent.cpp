/*
 * Finds a command's factory by asking the loaded add-ons in turn, and makes commands from such a
 * factory. Add-ons get a pointer to the agent's component manager, which in turn holds plain
 * pointers to the connectivity and lock members of the same object. Errors that add-ons return are
 * turned into exceptions here.
 */
#include "host/agent/agent.h"

#include <string>

#include "core/common/error.h"
#include "enterprise/common/tol/command/command_logic.h"
#include "enterprise/common/tol/command/factory_addon.h"
#include "host/agent/errors.h"

namespace Host {
namespace {

constexpr Common::SourceFile kSource{"host/agent/agent"};

Common::Error CommandNotAvailable(const Common::Guid& id) {
  const std::string text = "Command " + Common::FormatGuid(id) + " is not available.";
  return {Errors::CommandNotAvailable, text.c_str(), kSource.At("CommandNotAvailable", __LINE__)};
}

}  // namespace

// The add-on registry is the last member, so it is destroyed first, while the components that its
// modules may still use exist.
Agent::Agent(std::int32_t trace_level) : addons_(trace_level) {
  components_.Set(ConnectivityProvider::kComponentId, &connectivity_);
  components_.Set(LockManager::kComponentId, &locks_);
}

Tol::CommandFactory& Agent::GetFactory(const Common::Guid& command_id) {
  for (const auto& addon : addons_.Addons()) {
    auto* source = Common::FindInterface<Tol::FactoryAddon>(*addon);
    if (!source) continue;
    Tol::CommandFactory* factory = nullptr;
    // A failing add-on ends the search, even if a later one has the command. Success with a null
    // factory only moves on to the next.
    if (const Common::Error error = source->GetFactory(&components_, factory)) error.Throw();
    if (factory && factory->GetCommandId() == command_id) return *factory;
  }
  throw CommandNotAvailable(command_id);
}

std::unique_ptr<Tol::Command> CreateCommand(Tol::CommandFactory& factory,
                                            const Por::View::Unit& argument) {
  std::unique_ptr<Tol::CommandLogic> command;
  if (const Common::Error error = factory.CreateCommand(argument, command)) error.Throw();
  if (!command) throw CommandNotAvailable(factory.GetCommandId());
  return command;
}

}  // namespace Host
