#pragma once

#include <atomic>
#include <cstdint>

#include "core/common/non_copyable.h"

namespace Async {

// Decides, without a lock, whether a piece of work starts or is cancelled first.
//
// Exactly one of Run and CancelBeforeRun is called. CancelDuringRun is called at most once, and
// only when the work has won the start; it may come while Run is starting, running or long over.
class CancellationControl : Common::NonCopyable {
 public:
  virtual ~CancellationControl() = default;

  // Runs the work on the calling thread, unless it was cancelled. To be called once.
  void TryPerform();

  // Any thread may call it, any number of times.
  void Cancel();

 protected:
  virtual void Run() = 0;
  virtual void CancelDuringRun() = 0;
  virtual void CancelBeforeRun() = 0;

 private:
  enum State : std::int64_t { kReady, kPerforming, kCancelled };

  bool Move(State from, State to);

  std::atomic<State> state_ = kReady;
};

}  // namespace Async
