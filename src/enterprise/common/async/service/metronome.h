#pragma once

#include <cstdint>
#include <memory>

#include "core/common/non_copyable.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/job.h"

namespace Async {

// Wakes any number of waiters from one ticking thread. Any thread may call it.
class Metronome : Common::NonCopyable {
 public:
  virtual ~Metronome() = default;

  // Completes `handler` after one to two intervals, on the ticking thread, which it must not block
  // for long. Cancelling the job, or stopping the metronome, completes it with Errors::Canceled.
  virtual std::shared_ptr<Job> Wait(ActionHandler& handler) = 0;
};

class MetronomeProvider : Common::NonCopyable {
 public:
  virtual ~MetronomeProvider() = default;

  // The one metronome with this interval. It ticks for as long as the provider lives.
  virtual Metronome& GetMetronome(std::int32_t millisec) = 0;
};

}  // namespace Async
