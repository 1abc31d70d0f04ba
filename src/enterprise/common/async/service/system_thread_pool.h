#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>

#include "core/common/mutex.h"
#include "core/common/non_copyable.h"
#include "core/common/thread_accessor.h"

namespace Async {

// Starts threads of the agent's pool. Any thread may call it.
//
// A thread still runs this module's code after its last completion, so the module can be unloaded
// only when the thread itself has ended. The pool therefore keeps each handle until then.
class SystemThreadPool : Common::NonCopyable {
 public:
  virtual ~SystemThreadPool();

  // Throws Common::Errors::ThreadCreation.
  void Start(Common::ThreadRoutine routine, void* argument);

  // Blocks until the threads started so far have ended. Not for one of them.
  void WaitForThreads();

 private:
  struct Thread {
    Common::ThreadRoutine routine = nullptr;
    void* argument = nullptr;
    std::atomic<bool> returned = false;
    std::unique_ptr<Common::ThreadAccessor> handle;
  };
  using Threads = std::list<Thread>;

  static std::uint32_t ThreadMain(void* thread);
  static void Join(const Threads& threads);
  Threads TakeReturnedThreads();

  Common::Mutex mutex_;
  Threads threads_;
};

}  // namespace Async
