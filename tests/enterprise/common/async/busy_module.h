#pragma once

#include <atomic>
#include <cstdint>

// A module with its own copy of the job framework, for tests of how the service stops.
namespace BusyModule {

struct Outcome {
  std::atomic<int> completions = 0;
  std::atomic<std::uint32_t> code = 0;  // Of the innermost cause.
};

struct Outcomes {
  Outcome executed, work, delivered, timeout, metronome;
  std::atomic<bool> timeouts_withdrawn = false;  // As the last handlers see it.
};

// Leaves one operation of each kind pending, after a timeout, a tick and a delivery have had
// their threads.
using Start = void(Outcomes* outcomes);

}  // namespace BusyModule
