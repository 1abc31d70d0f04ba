#pragma once

#include <time.h>

namespace Testing {

// The processor time of the calling thread, in seconds: what another test that runs beside it
// does not change.
inline double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace Testing
