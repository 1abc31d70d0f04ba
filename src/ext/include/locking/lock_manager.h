#pragma once

#include <memory>

#include "core/common/error.h"
#include "core/common/text.h"
#include "ext/include/runtime/component_manager.h"

// The agent's locks on named resources.
namespace Locking {

class HeldLock {
 public:
  virtual ~HeldLock() = default;

  virtual Common::String GetName() const = 0;
  // May throw Common::Error.
  virtual void Release() = 0;
};

// Hears how one acquisition ended. The agent calls exactly one operation, once, on any thread and
// possibly before Lock::Acquire has returned.
class Acquirer {
 public:
  virtual ~Acquirer() = default;

  // The acquirer takes the lock by emptying `held`.
  virtual void OnAcquired(std::shared_ptr<HeldLock>& held) = 0;
  virtual void OnError(const Common::String& resource, const Common::Error& cause) = 0;
};

class Acquisition {
 public:
  virtual ~Acquisition() = default;

  // Asks to stop waiting, from any thread. The lock may be granted all the same.
  virtual void Cancel() = 0;
};

class Lock {
 public:
  virtual ~Lock() = default;

  virtual Common::String GetResource() const = 0;
  virtual void SetParameter(Common::String parameter) = 0;
  // The agent's own; they only keep their slots here.
  virtual void Reserved3() = 0;
  virtual void Reserved4() = 0;
  virtual std::shared_ptr<Acquisition> Acquire(std::shared_ptr<Acquirer> acquirer) = 0;
};

class LockManager {
 public:
  static constexpr Runtime::ComponentId kComponentId = 527;

  virtual ~LockManager() = default;

  virtual std::shared_ptr<Lock> CreateLock(Common::String resource) = 0;
};

}  // namespace Locking
