#pragma once

#include <memory>
#include <string>

#include "core/common/non_copyable.h"
#include "enterprise/common/por/unit.h"

namespace Common {
struct Credentials;
}
namespace Runtime {
class ComponentManager;
}

namespace AppAware {

// The interface of an add-on that does a stage's work. A stage finds it by name among all that the
// agent has loaded, from whichever library, and may call it on any thread.
class Command : Common::NonCopyable {
 public:
  virtual ~Command() = default;

  // Not const, so that it keeps a slot of its own beside Core::Addon::GetName in an add-on.
  virtual std::string GetName() = 0;

  // From the unit of the stage's parameters to the unit of its result. Throws Common::Error.
  virtual std::shared_ptr<Por::Construction::Unit> Execute(
      const Por::View::Unit& parameters, Runtime::ComponentManager* component_manager,
      const Common::Credentials& credentials) = 0;
};

}  // namespace AppAware
