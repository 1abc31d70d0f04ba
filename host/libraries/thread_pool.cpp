// Stands in for the agent's thread pool: one new thread for each request, without impersonation.

#include "ext/include/thread_pool/thread_pool.h"

#include <chrono>
#include <cstring>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

namespace {

using namespace std::string_view_literals;

// The one failure that a call can meet, in the flat form: version, code 8, tag, text, no fields.
constexpr std::string_view kSelfWaitError =
    "\x01"
    "\x08\0\0\0"
    "\0\0\0\0\0\0\0\0"
    "A thread cannot wait for itself.\0"
    "\0"sv;

}  // namespace

// The handle of one thread. The routine's return value arrives through the future, while joining
// is a separate step that waits for the thread itself to end.
struct ThreadPoolThread {
  // Destroying a joinable std::thread would terminate the process, so a thread that nobody has
  // joined is detached and runs on. It needs nothing from this handle, as its lambda shares
  // ownership of the promise.
  ~ThreadPoolThread() {
    if (thread.joinable()) thread.detach();
  }

  // Refuses a thread that would wait for its own end, and reports the size of the error for
  // ThreadPoolReadError. A ready result lets the caller through, because the system may give a
  // finished thread's id to a new one.
  bool MayWait(std::uint32_t* error_size) {
    if (id != pthread_self() || HasResult(0)) return true;
    *error_size = kSelfWaitError.size();
    return false;
  }

  bool HasResult(std::uint32_t millisec) const {
    return result.wait_for(std::chrono::milliseconds(millisec)) == std::future_status::ready;
  }

  // A std::thread can be joined only once, but several callers may wait on one handle. With
  // call_once the later ones block until the first join is done.
  void Join() {
    std::call_once(joined, [this] { thread.join(); });
  }

  std::shared_future<std::uint32_t> result;
  std::thread thread;
  std::once_flag joined;
  pthread_t id = 0;
  std::uint32_t priority = 0;
};

ThreadPoolThread* ThreadPoolCreateThread(ThreadPoolRoutine routine, void* argument,
                                         std::uint32_t priority) try {
  auto handle = std::make_unique<ThreadPoolThread>();
  const auto result = std::make_shared<std::promise<std::uint32_t>>();
  // Only kept for ThreadPoolGetPriority; it does not affect scheduling.
  handle->priority = priority;
  handle->thread = std::thread([=] { result->set_value(routine(argument)); });
  // Only now: an unkept promise that has a future allocates in its destructor.
  handle->result = result->get_future();
  // Stored because native_handle no longer names the thread after a join, while the id may still
  // be asked for.
  handle->id = handle->thread.native_handle();
  return handle.release();
} catch (const std::exception&) {
  return nullptr;
}

ThreadPoolThread* ThreadPoolCreateImpersonatedThread(ThreadPoolRoutine routine, void* argument,
                                                     std::uint32_t priority) {
  return ThreadPoolCreateThread(routine, argument, priority);
}

int ThreadPoolWaitForThreadExit(ThreadPoolThread* thread, std::uint32_t millisec,
                                std::uint32_t* error_size) {
  // Both a refused wait and a timeout answer 0, but only the refusal sets error_size.
  if (!thread->MayWait(error_size) || !thread->HasResult(millisec)) return 0;
  // The result is ready shortly before the thread has ended; joining covers the rest, so 1 means
  // that it is gone.
  thread->Join();
  return 1;
}

void ThreadPoolInfiniteWaitForThreadExit(ThreadPoolThread* thread, std::uint32_t* error_size) {
  if (thread->MayWait(error_size)) thread->Join();
}

pthread_t ThreadPoolGetThreadId(ThreadPoolThread* thread, std::uint32_t*) { return thread->id; }

std::uint32_t ThreadPoolGetPriority(ThreadPoolThread* thread, std::uint32_t*) {
  return thread->priority;
}

std::uint32_t ThreadPoolGetExitCode(ThreadPoolThread* thread, std::uint32_t*) {
  // While the routine runs the answer is 0xFFFFFFFF, and get is not called because it would block.
  return thread->HasResult(0) ? thread->result.get() : ~0U;
}

int ThreadPoolReadError(ThreadPoolThread*, void* buffer, std::uint32_t size) {
  // The buffer must have exactly the size that MayWait reported. The error contains zero bytes, so
  // it is copied by size and not as a string.
  if (size != kSelfWaitError.size()) return 0;
  std::memcpy(buffer, kSelfWaitError.data(), size);
  return 1;
}

void ThreadPoolCloseThread(ThreadPoolThread* thread) { delete thread; }
