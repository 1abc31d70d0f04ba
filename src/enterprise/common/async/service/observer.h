#pragma once

#include <cstdint>
#include <memory>

#include "core/common/non_copyable.h"

namespace Async {

// Hears of events in the service, on whichever threads they happen.
class ServiceObserver : Common::NonCopyable {
 public:
  virtual ~ServiceObserver() = default;

  // The service itself never sends this one.
  virtual void Notify(std::uint64_t value) = 0;

  // More tasks run at once in one of the pools than ever before. Two new maxima that are reached
  // at the same moment may be heard in either order.
  virtual void ConcurrencyChanged(std::uint64_t maximum) = 0;
};

// Any thread may call it, an observer included.
class ObserverRegistry : Common::NonCopyable {
 public:
  virtual ~ObserverRegistry() = default;

  virtual void AddObserver(std::shared_ptr<ServiceObserver> observer) = 0;
  // Removes every registration. A notification that is under way may still reach the observer.
  virtual void RemoveObserver(const ServiceObserver* observer) = 0;
  virtual bool HasObservers() const = 0;
  // Passes each notification to all observers, in the order of registration.
  virtual ServiceObserver& AsObserver() = 0;
};

}  // namespace Async
