#include "host/agent/lock_manager.h"

#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <utility>

#include "core/common/error.h"
#include "enterprise/common/async/error.h"

namespace Host {
namespace {

constexpr Common::SourceFile kSource{"host/agent/lock_manager"};

}  // namespace

class LockRequest;

// Who waits for which resource. Requests are told their fate by the caller, outside the mutex.
class LockTable {
 public:
  using RequestPtr = std::shared_ptr<LockRequest>;

  // Takes the resource when it is free; otherwise queues the request and answers false.
  bool TakeOrQueue(const Common::String& resource, const RequestPtr& request) {
    const std::lock_guard lock(mutex_);
    const auto [entry, was_free] = waiters_.try_emplace(resource);
    if (!was_free) entry->second.push_back(request);
    return was_free;
  }

  // Answers whether the request was still waiting.
  bool Withdraw(const Common::String& resource, const RequestPtr& request) {
    const std::lock_guard lock(mutex_);
    const auto entry = waiters_.find(resource);
    return entry != waiters_.end() && entry->second.remove(request) != 0;
  }

  // The request that holds the resource from now on, or null when it has become free.
  RequestPtr PassOn(const Common::String& resource) {
    const std::lock_guard lock(mutex_);
    std::list<RequestPtr>& queue = waiters_.at(resource);
    if (queue.empty()) {
      waiters_.erase(resource);
      return nullptr;
    }
    RequestPtr next = std::move(queue.front());
    queue.pop_front();
    return next;
  }

 private:
  std::mutex mutex_;
  std::map<Common::String, std::list<RequestPtr>> waiters_;  // A resource is held while it is here.
};

// One acquisition, which becomes the held lock when it is granted. So granting needs no memory, and
// a release cannot strand the next waiter.
class LockRequest final : public Locking::Acquisition,
                          public Locking::HeldLock,
                          public std::enable_shared_from_this<LockRequest> {
 public:
  LockRequest(std::shared_ptr<LockTable> table, Common::String resource,
              std::shared_ptr<Locking::Acquirer> acquirer)
      : table_(std::move(table)), resource_(std::move(resource)), acquirer_(std::move(acquirer)) {}

  void Start() {
    if (table_->TakeOrQueue(resource_, shared_from_this())) Grant();
  }

  void Cancel() override {
    const auto self = shared_from_this();
    if (!table_->Withdraw(resource_, self)) return;
    const Common::Error cause(Async::Errors::Canceled, "The wait for the lock has been canceled.",
                              kSource.At("Cancel", __LINE__));
    TakeAcquirer()->OnError(resource_, cause);
  }

  Common::String GetName() const override { return resource_; }

  void Release() override {
    if (released_.exchange(true)) return;
    if (const auto next = table_->PassOn(resource_)) next->Grant();
  }

 private:
  void Grant() {
    std::shared_ptr<Locking::HeldLock> held = shared_from_this();
    TakeAcquirer()->OnAcquired(held);
  }

  // The table lets only one thread come here.
  std::shared_ptr<Locking::Acquirer> TakeAcquirer() { return std::move(acquirer_); }

  const std::shared_ptr<LockTable> table_;
  const Common::String resource_;
  std::shared_ptr<Locking::Acquirer> acquirer_;
  std::atomic<bool> released_ = false;
};

namespace {

class Lock final : public Locking::Lock {
 public:
  Lock(std::shared_ptr<LockTable> table, Common::String resource)
      : table_(std::move(table)), resource_(std::move(resource)) {}

  Common::String GetResource() const override { return resource_; }
  void SetParameter(Common::String) override {}
  void Reserved3() override {}
  void Reserved4() override {}

  std::shared_ptr<Locking::Acquisition> Acquire(
      std::shared_ptr<Locking::Acquirer> acquirer) override {
    auto request = std::make_shared<LockRequest>(table_, resource_, std::move(acquirer));
    request->Start();
    return request;
  }

 private:
  const std::shared_ptr<LockTable> table_;
  const Common::String resource_;
};

}  // namespace

LockManager::LockManager() : table_(std::make_shared<LockTable>()) {
  Register<Locking::LockManager>(this);
}

std::shared_ptr<Locking::Lock> LockManager::CreateLock(Common::String resource) {
  return std::make_shared<Lock>(table_, std::move(resource));
}

}  // namespace Host
