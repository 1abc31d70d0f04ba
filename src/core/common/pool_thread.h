#pragma once

#include <cstdint>
#include <memory>

#include "core/common/thread_accessor.h"

namespace Common {

// Start a thread of the agent's pool, or throw Errors::ThreadCreation.
//
// The accessor may be destroyed while the thread runs, and by the thread itself. It throws what the
// pool reports, and supports neither Terminate nor SetPriority.
std::unique_ptr<ThreadAccessor> CreateThread(ThreadRoutine routine, void* argument,
                                             ThreadPriority priority);
std::unique_ptr<ThreadAccessor> CreateImpersonatedThread(ThreadRoutine routine, void* argument,
                                                         ThreadPriority priority);

}  // namespace Common
