#include "core/common/thread.h"

#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <utility>

#include "core/common/safe_assert.h"

namespace Common {
namespace {

constexpr SourceFile kSource{"core/common/unix/thread"};

struct Scheduling {
  int Lowest() const { return sched_get_priority_min(policy); }
  int Highest() const { return sched_get_priority_max(policy); }
  int Middle() const { return (Lowest() + Highest()) / 2; }

  int policy = 0;
  sched_param parameters{};
};

}  // namespace

struct Thread::Data {
  // An asynchronous cancellation can unwind only a frame that has nothing to clean up, so the steps
  // that lock stay out of line.
  static void* Main(void* argument) {
    Data& data = *static_cast<Data*>(argument);
    data.WaitForHandle();
    pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, nullptr);
    const std::uint32_t result = data.routine(data.argument);
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    data.exit_code = result;
    data.Finish();
    return nullptr;
  }

  [[gnu::noinline]] void WaitForHandle() { const std::lock_guard lock(mutex); }

  // Drops the thread's reference, which may be the last.
  [[gnu::noinline]] void Finish() {
    std::shared_ptr<Data> released;
    const std::lock_guard lock(mutex);
    released = std::move(running);
    finished.notify_all();
  }

  // Nothing once the thread has finished. The caller holds the mutex.
  std::optional<Scheduling> ReadScheduling() const {
    if (!handle) SafeAssert("Data->Handle", kSource, __LINE__);
    if (!running || cancelled) return std::nullopt;
    Scheduling scheduling;
    if (pthread_getschedparam(handle, &scheduling.policy, &scheduling.parameters) == 0) {
      return scheduling;
    }
    SafeAssert("false", kSource, __LINE__);
    return std::nullopt;
  }

  ThreadRoutine routine = nullptr;
  void* argument = nullptr;
  std::atomic<pthread_t> handle = 0;
  std::atomic<std::uint32_t> exit_code = ~0U;

  std::mutex join_mutex;  // Lets only one caller join.
  std::mutex mutex;       // Guards the rest.
  std::condition_variable finished;
  std::shared_ptr<Data> running;  // The thread's own reference; null once it has finished.
  bool cancelled = false;
};

Thread::Thread(ThreadRoutine routine, void* argument) : data_(std::make_shared<Data>()) {
  data_->routine = routine;
  data_->argument = argument;

  sigset_t all;
  sigset_t saved;
  sigfillset(&all);
  std::unique_lock lock(data_->mutex);
  pthread_t handle = 0;
  pthread_sigmask(SIG_SETMASK, &all, &saved);
  const bool created = pthread_create(&handle, nullptr, Data::Main, data_.get()) == 0;
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  if (created) {
    data_->handle = handle;
    data_->running = data_;
  } else {
    SafeAssert("!\"pthread_create failed\"", kSource, __LINE__);
  }
}

Thread::~Thread() {
  if (!data_->handle) return;
  SafeAssert("!Data->Handle && \"Wait() not called for destroying thread.\"", kSource, __LINE__);
  pthread_detach(data_->handle);
}

void Thread::Wait() {
  if (data_->handle == pthread_self()) {
    SafeAssert("Data->Handle != pthread_self()", kSource, __LINE__);
    return;
  }
  const std::lock_guard lock(data_->join_mutex);
  if (!data_->handle) return;
  pthread_join(data_->handle, nullptr);
  data_->Finish();  // A cancelled thread has not done that itself.
  data_->handle = 0;
}

bool Thread::Wait(std::uint32_t millisec) {
  const auto deadline = std::chrono::system_clock::now() + std::chrono::milliseconds(millisec);
  std::unique_lock lock(data_->mutex);
  if (!data_->finished.wait_until(lock, deadline, [this] { return !data_->running; })) return false;
  lock.unlock();
  Wait();
  return true;
}

void Thread::Terminate() {
  if (data_->handle == pthread_self()) {
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    data_->Finish();
    pthread_exit(nullptr);
  }
  std::unique_lock lock(data_->mutex);
  if (!data_->running) return;
  if (!std::exchange(data_->cancelled, true)) pthread_cancel(data_->handle);
  // A thread whose routine has just returned needs the mutex to finish.
  lock.unlock();
  Wait();
}

ThreadId Thread::GetId() const { return data_->handle; }

void Thread::SetPriority(ThreadPriority priority) {
  const std::lock_guard lock(data_->mutex);
  std::optional<Scheduling> scheduling = data_->ReadScheduling();
  if (!scheduling) return;
  int& value = scheduling->parameters.sched_priority;
  if (priority == ThreadPriority::Lowest) value = scheduling->Lowest();
  if (priority == ThreadPriority::BelowNormal) value = scheduling->Middle() - 1;
  if (priority == ThreadPriority::Normal) value = scheduling->Middle();
  if (priority == ThreadPriority::Highest) value = scheduling->Highest();
  pthread_setschedparam(data_->handle, scheduling->policy, &scheduling->parameters);
}

ThreadPriority Thread::GetPriority() const {
  const std::lock_guard lock(data_->mutex);
  const std::optional<Scheduling> scheduling = data_->ReadScheduling();
  if (!scheduling) return ThreadPriority::Normal;
  const int value = scheduling->parameters.sched_priority;
  if (value <= scheduling->Lowest()) return ThreadPriority::Lowest;
  if (value < scheduling->Middle()) return ThreadPriority::BelowNormal;
  return value >= scheduling->Highest() ? ThreadPriority::Highest : ThreadPriority::Normal;
}

std::uint32_t Thread::GetExitCode() const { return data_->exit_code; }

}  // namespace Common
