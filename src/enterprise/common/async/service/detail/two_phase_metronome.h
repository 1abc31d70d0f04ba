#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/common/event.h"
#include "core/common/mutex.h"
#include "core/common/thread.h"
#include "enterprise/common/async/service/metronome.h"

namespace Async::Detail {

// Completes each waiter on the second tick after it came, since the first may be only a moment
// away.
class TwoPhaseMetronome final : public Metronome {
 public:
  // Starts the thread, or throws Common::Errors::ThreadCreation.
  explicit TwoPhaseMetronome(std::uint32_t millisec);
  ~TwoPhaseMetronome() override;

  std::shared_ptr<Job> Wait(ActionHandler& handler) override;

  // Blocks until the thread has cancelled its waiters and ended. Later waiters are cancelled at
  // once. Not for a waiter's handler.
  void Stop();
  bool IsStopped() const { return stop_; }

 private:
  class WaitTickJob;
  using Waiters = std::vector<std::shared_ptr<WaitTickJob>>;

  static std::uint32_t ThreadMain(void* metronome);
  void Rotate();
  void Tick();
  void CancelAll();

  const std::uint32_t interval_;
  std::atomic<bool> stop_ = false;  // Set under the lock, which closes new_.
  Common::Event wake_up_{Common::Event::kAutoReset};
  Common::Mutex mutex_;
  Waiters due_;   // Only the thread touches it.
  Waiters next_;  // Likewise.
  Waiters new_;
  Common::Thread thread_{ThreadMain, this};  // Last, as it uses all the rest.
};

// Owns one metronome for each interval that was ever asked for. Any thread may ask.
class TwoPhaseMetronomeProvider final : public MetronomeProvider {
 public:
  ~TwoPhaseMetronomeProvider() override;

  Metronome& GetMetronome(std::int32_t millisec) override;

  // Stops every metronome. None is destroyed yet, so the last handlers may still use any of them.
  void Stop();

 private:
  TwoPhaseMetronome* FindTicking();

  Common::Mutex mutex_;
  std::map<std::int32_t, TwoPhaseMetronome> metronomes_;
};

}  // namespace Async::Detail
