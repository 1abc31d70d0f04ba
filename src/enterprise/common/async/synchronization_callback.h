#pragma once

#include <cstdint>

#include "core/common/non_copyable.h"
#include "core/common/tls.h"

namespace Async {

// One node of a thread's stack of callbacks, which are told, newest first, that the thread is about
// to block. Only that thread touches the node, and whoever pushed it owns it.
class SynchronizationCallback : Common::NonCopyable {
 public:
  virtual ~SynchronizationCallback() = default;

  virtual SynchronizationCallback* GetPrevious() const { return previous_; }
  virtual void SetPrevious(SynchronizationCallback* previous) { previous_ = previous; }

  // True keeps the notification from the nodes below. Must not throw: the operation that the thread
  // is about to wait for is already running.
  virtual bool OnBeforeWait(std::uint64_t argument) = 0;

  // Tells this node and those below it, until one deals with it or is suppressed.
  void Notify(std::uint64_t argument);

  // A node is suppressed while this count is positive. When that ends, a node that a notification
  // has ever reached replays one, with the argument 0.
  std::int32_t Suppression() const { return suppression_; }
  void AdjustSuppression(std::int32_t delta);

 private:
  SynchronizationCallback* previous_ = nullptr;
  std::int32_t suppression_ = 0;
  std::uint32_t visits_ = 0;
};

// Every operation works on the calling thread's own stack.
class SynchronizationCallbackStorage : Common::NonCopyable {
 public:
  virtual ~SynchronizationCallbackStorage() = default;

  // The top node, or null.
  virtual SynchronizationCallback* GetCurrent() const = 0;
  // The node inherits the suppression of the one that it covers.
  virtual void Push(SynchronizationCallback& callback) = 0;
  // The uncovered node takes over the suppression of the removed one. Null on an empty stack.
  virtual SynchronizationCallback* Pop() = 0;
  virtual void NotifyBeforeWait(std::uint64_t argument) = 0;
};

class TlsSynchronizationCallbackStorage final : public SynchronizationCallbackStorage {
 public:
  ~TlsSynchronizationCallbackStorage() override;

  SynchronizationCallback* GetCurrent() const override;
  void Push(SynchronizationCallback& callback) override;
  SynchronizationCallback* Pop() override;
  void NotifyBeforeWait(std::uint64_t argument) override;

 private:
  const Common::Tls::Key key_ = Common::Tls::Alloc();
};

// The service's storage, which the first call brings to life, or a spare one when there can be no
// service.
SynchronizationCallbackStorage& GetSynchronizationCallbacks() noexcept;

// Notifies the calling thread's callbacks in that storage.
void NotifyBeforeWait(std::uint64_t argument);

}  // namespace Async
