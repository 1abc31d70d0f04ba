#pragma once

#include <pthread.h>

#include <cstdint>

namespace Common {

using ThreadId = pthread_t;
using ThreadRoutine = std::uint32_t (*)(void* argument);

enum class ThreadPriority : std::uint32_t { Lowest = 0, BelowNormal = 1, Normal = 2, Highest = 3 };

// A handle on one thread.
class ThreadAccessor {
 public:
  virtual ~ThreadAccessor() = default;

  // Waits until the thread has ended. Not for the thread itself.
  virtual void Wait() = 0;
  // Answers whether the thread ended within the time.
  virtual bool Wait(std::uint32_t millisec) = 0;
  virtual void Terminate() = 0;
  // What pthread_self gives on the thread.
  virtual ThreadId GetId() const = 0;
  virtual void SetPriority(ThreadPriority priority) = 0;
  virtual ThreadPriority GetPriority() const = 0;
  // The routine's result; all bits set until it has returned.
  virtual std::uint32_t GetExitCode() const = 0;
};

}  // namespace Common
