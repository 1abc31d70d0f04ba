#pragma once

#include <memory>

#include "core/common/guid.h"

namespace Binding {

// A session with the services of another machine.
class AccessPoint {
 public:
  virtual ~AccessPoint() = default;

  // The agent's own; they only keep their slots here.
  virtual void Reserved1() = 0;
  virtual void Reserved2() = 0;
  virtual void Reserved3() = 0;
  virtual void Reserved4() = 0;
  virtual void Reserved5() = 0;
  virtual void Reserved6() = 0;
  virtual void Reserved7() = 0;
  virtual void Reserved8() = 0;

  virtual Common::Guid GetSessionId() const { return {}; }
};

using AccessPointPtr = std::shared_ptr<AccessPoint>;

}  // namespace Binding
