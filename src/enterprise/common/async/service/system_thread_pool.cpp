/*
 * Keeps a list node with the routine, argument and handle of each started thread, and joins the
 * thread before the node is destroyed. Start first clears out the threads whose routine has
 * returned, and WaitForThreads takes all that are listed. Both join outside the lock, so other
 * threads can start more meanwhile.
 */
#include "enterprise/common/async/service/system_thread_pool.h"

#include <mutex>
#include <new>

#include "core/common/error.h"
#include "core/common/pool_thread.h"
#include "core/common/trace.h"
#include "enterprise/common/async/error.h"

namespace Async {

SystemThreadPool::~SystemThreadPool() { WaitForThreads(); }

void SystemThreadPool::Start(Common::ThreadRoutine routine, void* argument) {
  Join(TakeReturnedThreads());

  // The node is made first, so that nothing can fail once the thread runs.
  Threads started(1);
  Thread& thread = started.front();
  thread.routine = routine;
  thread.argument = argument;
  thread.handle =
      Common::CreateImpersonatedThread(ThreadMain, &thread, Common::ThreadPriority::Normal);

  const std::lock_guard lock(mutex_);
  // Splicing moves the node without allocating or copying, so the address given to ThreadMain
  // stays valid.
  threads_.splice(threads_.end(), started);
}

void SystemThreadPool::WaitForThreads() {
  Threads threads;
  {
    const std::lock_guard lock(mutex_);
    threads.swap(threads_);
  }
  Join(threads);
}

std::uint32_t SystemThreadPool::ThreadMain(void* thread) {
  Thread& self = *static_cast<Thread*>(thread);
  const std::uint32_t exit_code = self.routine(self.argument);
  // The last use of the node, because from here on a Start may join this thread and then destroy
  // it.
  self.returned = true;
  return exit_code;
}

void SystemThreadPool::Join(const Threads& threads) {
  for (const Thread& thread : threads) {
    try {
      thread.handle->Wait();
    } catch (const Common::Error& error) {
      TraceFailure(Common::TraceLevel::Diagnostic, error);
    } catch (const std::bad_alloc&) {
      // The wait failed, and there is no memory to read why.
    }
  }
}

SystemThreadPool::Threads SystemThreadPool::TakeReturnedThreads() {
  Threads returned;
  const std::lock_guard lock(mutex_);
  for (auto next = threads_.begin(); next != threads_.end();) {
    // The iterator advances before the splice, which moves the node into the other list.
    const auto thread = next++;
    if (thread->returned) returned.splice(returned.end(), threads_, thread);
  }
  return returned;
}

}  // namespace Async
