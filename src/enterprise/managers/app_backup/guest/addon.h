#pragma once

#include <memory>
#include <string>

#include "enterprise/managers/app_backup/guest/snapshot.h"
#include "enterprise/managers/app_backup/guest/topology.h"

namespace Common {
struct Credentials;
}
namespace Drel::Dto {
class ApplicationOptions;
}
namespace Runtime {
class ComponentManager;
}

namespace AppAware {

// An application's plug-in: an add-on of another library that answers to this interface.
//
// Each stage makes the calls in the order below, on its own thread. The agent has one instance of a
// plug-in and may run stages at the same time, so what a stage sets belongs to its thread. Failures
// are thrown as Common::Error. Any other exception leaves the stage and reaches the agent, also
// beside other plug-ins.
class AddOn {
 public:
  virtual ~AddOn() = default;

  virtual void SetRuntime(Runtime::ComponentManager* component_manager) = 0;
  virtual void SetCredentials(const Common::Credentials& credentials) = 0;

  // Called only when the backup plan has options for this application.
  virtual void SetApplicationOptions(const Drel::Dto::ApplicationOptions& /*options*/) {}

  // The UTF-8 name by which plans and archives know the application. It may be asked for at any
  // time and must never change.
  virtual std::string GetName() const = 0;

  virtual void DiscoverGroups(Topology& topology) = 0;

  // A null is this plug-in's failure, as an error would be.
  virtual std::unique_ptr<Snapshot> CreateSnapshot() = 0;
};

}  // namespace AppAware
