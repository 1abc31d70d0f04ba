#pragma once

#include "core/common/non_copyable.h"

namespace Core {

// The identity of a module, which LoadAddons passes to the module's own registration.
class Module : Common::NonCopyable {
 public:
  virtual ~Module() = default;
};

}  // namespace Core
