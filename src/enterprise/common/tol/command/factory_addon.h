#pragma once

#include "core/common/error.h"
#include "core/common/non_copyable.h"
#include "enterprise/common/tol/command/command_factory.h"
#include "ext/include/runtime/component_manager.h"

namespace Tol {

// The interface of an add-on that offers a command.
class FactoryAddon : Common::NonCopyable {
 public:
  virtual ~FactoryAddon() = default;

  // The factory stays the add-on's, and keeps the component manager of the call that made it. On
  // failure `factory` is left alone.
  virtual Common::Error GetFactory(Runtime::ComponentManager* components,
                                   CommandFactory*& factory) = 0;

  // Destroys the factory, which must not be in use. The next GetFactory makes a new one.
  virtual void ReleaseFactory() = 0;
};

}  // namespace Tol
