/*
 * Runs one thread that wakes at a fixed interval and completes waiting handlers in batches. Wait
 * appends a job to new_; each tick passes new_ on to next_ and next_ on to due_, then completes
 * what due_ holds. The mutex guards new_ and the setting of stop_, so a late waiter is either
 * found by the thread's final CancelAll or cancelled by Wait itself. Tick, cancellation and stop
 * compete for the handler pointer, and the one that swaps it out completes the handler.
 */
#include "enterprise/common/async/service/detail/two_phase_metronome.h"

#include <mutex>

#include "enterprise/common/async/base_job.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/safe_invoke.h"

namespace Async::Detail {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/async/service/detail/two_phase_metronome"};

}  // namespace

// A cancelled job stays in its list until the tick that would have completed it.
class TwoPhaseMetronome::WaitTickJob final : public BaseJob {
 public:
  explicit WaitTickJob(ActionHandler& handler) : handler_(&handler) {}

  void Cancel() override {
    if (ActionHandler* const handler = handler_.exchange(nullptr)) {
      SafeComplete(*handler, *GetCancelledError());
    }
  }

  // On the metronome's thread, which nothing that a handler throws may leave.
  void Complete(const Common::Error& error) {
    if (ActionHandler* const handler = handler_.exchange(nullptr)) {
      CompleteOnOwnThread(*handler, error, kSource.At("Complete", __LINE__));
    }
  }

 private:
  std::atomic<ActionHandler*> handler_;
};

TwoPhaseMetronome::TwoPhaseMetronome(std::uint32_t millisec) : interval_(millisec) {
  if (thread_.GetId() == 0) {
    throw Common::Error(Common::Errors::ThreadCreation, kSource.At("TwoPhaseMetronome", __LINE__));
  }
}

TwoPhaseMetronome::~TwoPhaseMetronome() { Stop(); }

std::shared_ptr<Job> TwoPhaseMetronome::Wait(ActionHandler& handler) {
  auto job = std::make_shared<WaitTickJob>(handler);
  std::unique_lock lock(mutex_);
  if (stop_) {
    // The handler runs on this thread before Wait returns, and may call Wait again, which needs
    // the lock.
    lock.unlock();
    job->Cancel();
  } else {
    new_.push_back(job);
  }
  return job;
}

void TwoPhaseMetronome::Stop() {
  {
    const std::lock_guard lock(mutex_);
    if (stop_.exchange(true)) return;
  }
  wake_up_.Set();
  thread_.Wait();
}

std::uint32_t TwoPhaseMetronome::ThreadMain(void* metronome) {
  TwoPhaseMetronome& self = *static_cast<TwoPhaseMetronome*>(metronome);
  while (!self.wake_up_.Wait(self.interval_) && !self.stop_) {
    self.Rotate();
    self.Tick();
  }
  self.CancelAll();
  return 0;
}

// The list that the last tick emptied becomes the new one, with its capacity.
void TwoPhaseMetronome::Rotate() {
  const std::lock_guard lock(mutex_);
  // This swap must come first, or new jobs would be due at once. With an interval of 100 and ticks
  // at 200 and 300, a job added at 130 reaches next_ at 200 and due_ at 300, so it waits 170.
  due_.swap(next_);
  next_.swap(new_);
}

void TwoPhaseMetronome::Tick() {
  // No lock is held, so a handler may call Wait; its job goes to new_ and leaves this loop's list
  // alone.
  for (const auto& job : due_) job->Complete(Common::NoError);
  due_.clear();
}

void TwoPhaseMetronome::CancelAll() {
  // new_ can be read without the lock here, because stop_ is already set and Wait adds nothing
  // more.
  for (Waiters* waiters : {&due_, &next_, &new_}) {
    for (const auto& job : *waiters) job->Complete(*GetCancelledError());
    waiters->clear();
  }
}

TwoPhaseMetronomeProvider::~TwoPhaseMetronomeProvider() { Stop(); }

Metronome& TwoPhaseMetronomeProvider::GetMetronome(std::int32_t millisec) {
  const std::lock_guard lock(mutex_);
  // The thread starts only when the interval has no entry yet. Later insertions into a std::map
  // leave the reference valid.
  return metronomes_.try_emplace(millisec, static_cast<std::uint32_t>(millisec)).first->second;
}

// A handler may ask for a further metronome while its own is being stopped.
void TwoPhaseMetronomeProvider::Stop() {
  while (TwoPhaseMetronome* const metronome = FindTicking()) metronome->Stop();
}

// The lock is released before the caller stops the metronome, as handlers on that thread may need
// it in GetMetronome.
TwoPhaseMetronome* TwoPhaseMetronomeProvider::FindTicking() {
  const std::lock_guard lock(mutex_);
  for (auto& [interval, metronome] : metronomes_) {
    if (!metronome.IsStopped()) return &metronome;
  }
  return nullptr;
}

}  // namespace Async::Detail
