#include "enterprise/common/async/service/detail/events_dispatcher.h"

#include <mutex>
#include <utility>

namespace Async::Detail {

void ServiceEventsDispatcher::AddObserver(std::shared_ptr<ServiceObserver> observer) {
  const std::lock_guard lock(mutex_);
  observers_.push_back(std::move(observer));
}

void ServiceEventsDispatcher::RemoveObserver(const ServiceObserver* observer) {
  std::shared_ptr<ServiceObserver> removed;  // Released after the lock.
  const std::lock_guard lock(mutex_);
  std::erase_if(observers_, [&](const std::shared_ptr<ServiceObserver>& registered) {
    if (registered.get() != observer) return false;
    removed = registered;
    return true;
  });
}

bool ServiceEventsDispatcher::HasObservers() const {
  const std::lock_guard lock(mutex_);
  return !observers_.empty();
}

void ServiceEventsDispatcher::Notify(std::uint64_t value) {
  for (const auto& observer : Snapshot()) observer->Notify(value);
}

void ServiceEventsDispatcher::ConcurrencyChanged(std::uint64_t maximum) {
  for (const auto& observer : Snapshot()) observer->ConcurrencyChanged(maximum);
}

ServiceEventsDispatcher::Observers ServiceEventsDispatcher::Snapshot() const {
  const std::lock_guard lock(mutex_);
  return observers_;
}

}  // namespace Async::Detail
