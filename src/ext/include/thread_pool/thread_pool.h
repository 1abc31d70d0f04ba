#pragma once

#include <pthread.h>

#include <cstdint>

#include "ext/include/agent_api.h"

// The agent's thread-pool library.
//
// A call that fails stores a size in `error_size`, and ThreadPoolReadError then gives the error in
// its flat form. A size left at 0 means success.
extern "C" {

struct ThreadPoolThread;

using ThreadPoolRoutine = std::uint32_t (*)(void* argument);

// Null on failure.
AGENT_API ThreadPoolThread* ThreadPoolCreateThread(ThreadPoolRoutine routine, void* argument,
                                                   std::uint32_t priority);
AGENT_API ThreadPoolThread* ThreadPoolCreateImpersonatedThread(ThreadPoolRoutine routine,
                                                               void* argument,
                                                               std::uint32_t priority);

// Not 0 when the thread ended in time.
AGENT_API int ThreadPoolWaitForThreadExit(ThreadPoolThread* thread, std::uint32_t millisec,
                                          std::uint32_t* error_size);
AGENT_API void ThreadPoolInfiniteWaitForThreadExit(ThreadPoolThread* thread,
                                                   std::uint32_t* error_size);

AGENT_API pthread_t ThreadPoolGetThreadId(ThreadPoolThread* thread, std::uint32_t* error_size);
AGENT_API std::uint32_t ThreadPoolGetPriority(ThreadPoolThread* thread, std::uint32_t* error_size);
AGENT_API std::uint32_t ThreadPoolGetExitCode(ThreadPoolThread* thread, std::uint32_t* error_size);

// Not 0 when the pending error was copied.
AGENT_API int ThreadPoolReadError(ThreadPoolThread* thread, void* buffer, std::uint32_t size);

// Releases the handle; the thread may still be running, and may be the caller.
AGENT_API void ThreadPoolCloseThread(ThreadPoolThread* thread);
}
