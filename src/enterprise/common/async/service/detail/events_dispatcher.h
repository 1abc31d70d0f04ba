#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/common/mutex.h"
#include "enterprise/common/async/service/observer.h"

namespace Async::Detail {

// Shares ownership of the service's observers, and is itself the observer that the pools notify.
class ServiceEventsDispatcher final : public ObserverRegistry, public ServiceObserver {
 public:
  void AddObserver(std::shared_ptr<ServiceObserver> observer) override;
  void RemoveObserver(const ServiceObserver* observer) override;
  bool HasObservers() const override;
  ServiceObserver& AsObserver() override { return *this; }

  void Notify(std::uint64_t value) override;
  void ConcurrencyChanged(std::uint64_t maximum) override;

 private:
  using Observers = std::vector<std::shared_ptr<ServiceObserver>>;

  // Observers are called from a copy, without the lock.
  Observers Snapshot() const;

  mutable Common::Mutex mutex_;
  Observers observers_;
};

}  // namespace Async::Detail
