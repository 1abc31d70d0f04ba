#pragma once

#include <memory>

#include "core/common/non_copyable.h"

namespace Async {

// Per-thread state that travels from the thread which submits something to the one which runs it.
class ThreadEnvironment : Common::NonCopyable {
 public:
  virtual ~ThreadEnvironment() = default;

  // Makes this state the calling thread's.
  virtual void Apply() = 0;
  // Undoes Apply. Must not throw.
  virtual void Leave() = 0;
  // Puts this state back on the thread that it was captured from. Must not throw.
  virtual void Restore() = 0;
  // A copy of this state.
  virtual std::shared_ptr<ThreadEnvironment> Capture() = 0;
};

class ThreadEnvironmentAccessor : Common::NonCopyable {
 public:
  virtual ~ThreadEnvironmentAccessor() = default;

  // The calling thread's state.
  virtual std::shared_ptr<ThreadEnvironment> Capture() = 0;
};

class ThreadEnvironmentRegistry : Common::NonCopyable {
 public:
  virtual ~ThreadEnvironmentRegistry() = default;

  // Belongs to start-up: it must not run while any thread captures.
  virtual void Register(std::unique_ptr<ThreadEnvironmentAccessor> accessor) = 0;
  // What all accessors capture, as one environment that visits them in the order of registration.
  virtual std::shared_ptr<ThreadEnvironment> Capture() = 0;
};

// Applies an environment to the calling thread, and restores the thread's own at the end. With a
// null environment it does nothing.
class ThreadEnvironmentScope : Common::NonCopyable {
 public:
  ThreadEnvironmentScope(ThreadEnvironmentAccessor& accessor,
                         std::shared_ptr<ThreadEnvironment> environment);
  virtual ~ThreadEnvironmentScope();

 private:
  const std::shared_ptr<ThreadEnvironment> environment_;
  std::shared_ptr<ThreadEnvironment> previous_;
};

}  // namespace Async
