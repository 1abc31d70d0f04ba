#include "core/common/timeout.h"

#include <cxxabi.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <new>
#include <utility>

#include "core/common/error.h"
#include "core/common/event.h"
#include "core/common/module_lifetime.h"
#include "core/common/mutex.h"
#include "core/common/pool_thread.h"
#include "core/common/safe_assert.h"
#include "core/common/trace.h"

namespace Common {
namespace {

constexpr SourceFile kSource{"core/common/timeout"};

std::uint64_t MonotonicMilliseconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::floor<std::chrono::milliseconds>(now).count();
}

// Runs `body` on a pool thread, which owns it.
template <class Body>
std::unique_ptr<ThreadAccessor> StartThread(Body body) {
  auto owned = std::make_unique<Body>(std::move(body));
  const ThreadRoutine routine = [](void* argument) -> std::uint32_t {
    const std::unique_ptr<Body> taken(static_cast<Body*>(argument));
    (*taken)();
    return 0;
  };
  auto thread = CreateThread(routine, owned.get(), ThreadPriority::Normal);
  static_cast<void>(owned.release());
  return thread;
}

void JoinUnlessCurrent(ThreadAccessor& thread) noexcept {
  try {
    if (thread.GetId() != pthread_self()) thread.Wait();
  } catch (const Error& error) {
    TraceError(TraceLevel::HandledFailure, error);
  } catch (const std::bad_alloc&) {
    // The pool failed, and there is no memory to read why.
  }
}

}  // namespace

// The thread that fires timeouts in the order of their deadlines. It ends with this object.
class TimeoutMonitor : NonCopyable {
 public:
  TimeoutMonitor() : thread_(StartThread([data = data_] { ThreadMain(*data); })) {}

  ~TimeoutMonitor() {
    data_->stop = true;
    data_->wake.Set();
    JoinUnlessCurrent(*thread_);
  }

  void Add(std::uint64_t deadline, const std::shared_ptr<TimeoutImpl>& timeout) {
    const std::lock_guard lock(data_->mutex);
    const auto added = data_->pending.emplace(KeyOf(deadline, *timeout), timeout).first;
    if (added == data_->pending.begin()) data_->wake.Set();
  }

  void Remove(std::uint64_t deadline, const TimeoutImpl& timeout) {
    const std::lock_guard lock(data_->mutex);
    data_->pending.erase(KeyOf(deadline, timeout));
  }

 private:
  using Key = std::pair<std::uint64_t, std::uintptr_t>;

  // Shared with the thread, which may itself be the one that destroys the monitor.
  struct Data {
    Mutex mutex;  // Guards `pending`. Never held while a timeout fires.
    std::map<Key, std::shared_ptr<TimeoutImpl>> pending;
    Event wake{Event::kAutoReset};
    std::atomic<bool> stop = false;
  };

  static Key KeyOf(std::uint64_t deadline, const TimeoutImpl& timeout) {
    return {deadline, reinterpret_cast<std::uintptr_t>(&timeout)};
  }

  static void ThreadMain(Data& data);

  const std::shared_ptr<Data> data_ = std::make_shared<Data>();
  const std::unique_ptr<ThreadAccessor> thread_;
};

namespace {

struct CurrentMonitor {
  std::mutex mutex;
  std::weak_ptr<TimeoutMonitor> monitor;
};
COMMON_MODULE_LIFETIME CurrentMonitor current;

std::shared_ptr<TimeoutMonitor> GetTimeoutMonitor() {
  const std::lock_guard lock(current.mutex);
  std::shared_ptr<TimeoutMonitor> monitor = current.monitor.lock();
  if (!monitor) current.monitor = monitor = std::make_shared<TimeoutMonitor>();
  return monitor;
}

}  // namespace

// A timeout's state, shared by its handle, the monitor and its callback thread.
class TimeoutImpl : public std::enable_shared_from_this<TimeoutImpl>, NonCopyable {
 public:
  TimeoutImpl(Timeout::Callback callback, void* context, bool own_thread)
      : callback_(callback), context_(context), own_thread_(own_thread) {}

  ~TimeoutImpl() {
    if (started_) SafeAssert("!Started", kSource, __LINE__);
  }

  void Start(std::uint32_t millisec) {
    const std::lock_guard lock(mutex_);
    if (started_) SafeAssert("!Started", kSource, __LINE__);
    deadline_ = MonotonicMilliseconds() + millisec;
    monitor_->Add(deadline_, shared_from_this());
    started_ = true;
  }

  void Cancel() {
    std::unique_lock lock(mutex_);
    if (callback_thread_ && callback_thread_ != pthread_self()) {
      lock.unlock();
      completion_.Wait();
    } else if (std::exchange(started_, false)) {
      monitor_->Remove(deadline_, *this);
    }
  }

  void Fire(bool on_own_thread) {
    std::unique_lock lock(mutex_);
    if (!started_) return;
    if (own_thread_ && !on_own_thread && StartCallbackThread()) return;
    callback_thread_ = pthread_self();
    // Callbacks start and destroy other timeouts, whose callbacks may do the same to this one.
    lock.unlock();
    try {
      callback_(context_);
    } catch (const abi::__forced_unwind&) {
      throw;  // The thread is being cancelled, and must unwind to its end.
    } catch (...) {
      // Nothing may leave the monitor's threads.
      TraceCurrentException(TraceLevel::HandledFailure, "a timeout callback");
    }
    lock.lock();
    callback_thread_ = 0;
    started_ = false;
    completion_.Set();
  }

  // Cancels, and unless this is the callback's own call, waits until no thread works for this
  // timeout any more: after the last one's Close the module can be unloaded.
  void Close() {
    Cancel();
    std::unique_lock lock(mutex_);
    // A callback on the monitor's thread keeps the monitor, or whoever ends that would wait for it.
    if (callback_thread_ && !thread_) return;
    const auto monitor = std::move(monitor_);
    const auto thread = std::move(thread_);
    lock.unlock();
    if (thread) JoinUnlessCurrent(*thread);
  }

 private:
  // Without a thread the callback runs on the monitor's: late for others is better than lost.
  bool StartCallbackThread() {
    try {
      thread_ = StartThread([self = shared_from_this()] { self->Fire(/*on_own_thread=*/true); });
      return true;
    } catch (const Error& error) {
      TraceError(TraceLevel::HandledFailure, error);
      return false;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  const Timeout::Callback callback_;
  void* const context_;
  const bool own_thread_;

  Event completion_{Event::kManualReset};  // Set once the callback has returned.
  Mutex mutex_;                            // Guards the rest.
  std::shared_ptr<TimeoutMonitor> monitor_ = GetTimeoutMonitor();
  std::unique_ptr<ThreadAccessor> thread_;
  std::uint64_t deadline_ = 0;
  bool started_ = false;
  ThreadId callback_thread_ = 0;  // While the callback runs.
};

void TimeoutMonitor::ThreadMain(Data& data) {
  while (!data.stop) {
    std::unique_lock lock(data.mutex);
    std::uint32_t remaining = kInfinite;
    if (const auto first = data.pending.begin(); first != data.pending.end()) {
      const std::uint64_t deadline = first->first.first;
      const std::uint64_t now = MonotonicMilliseconds();
      if (deadline <= now) {
        const auto due = data.pending.extract(first);
        lock.unlock();
        due.mapped()->Fire(/*on_own_thread=*/false);
        continue;
      }
      remaining = static_cast<std::uint32_t>(deadline - now);
    }
    lock.unlock();
    data.wake.Wait(remaining);
  }
}

Timeout::Timeout(Callback callback, void* context, std::uint32_t millisec, bool own_thread)
    : impl_(std::make_shared<TimeoutImpl>(callback, context, own_thread)) {
  impl_->Start(millisec);
}

Timeout::~Timeout() { impl_->Close(); }

void Timeout::Cancel() {
  // The callback that this waits for may destroy the handle.
  const std::shared_ptr<TimeoutImpl> impl = impl_;
  impl->Cancel();
}

}  // namespace Common
