#include "core/common/pool_thread.h"

#include "core/common/error_blob.h"
#include "core/common/non_copyable.h"
#include "core/common/safe_assert.h"
#include "ext/include/thread_pool/thread_pool.h"

namespace Common {
namespace {

constexpr SourceFile kSource{"core/common/pool_thread"};

class ThreadAccessorImpl final : public ThreadAccessor, NonCopyable {
 public:
  ~ThreadAccessorImpl() override {
    if (handle_) ThreadPoolCloseThread(handle_);
  }

  // The accessor comes first, so that a thread which has started is never lost to a failure.
  static std::unique_ptr<ThreadAccessor> Start(decltype(ThreadPoolCreateThread) create,
                                               ThreadRoutine routine, void* argument,
                                               ThreadPriority priority, LineTag location) {
    auto accessor = std::make_unique<ThreadAccessorImpl>();
    accessor->handle_ = create(routine, argument, static_cast<std::uint32_t>(priority));
    if (!accessor->handle_) throw Error(Errors::ThreadCreation, location);
    return accessor;
  }

  void Wait() override {
    std::uint32_t error_size = 0;
    ThreadPoolInfiniteWaitForThreadExit(handle_, &error_size);
    ThrowPendingError(error_size);
  }
  bool Wait(std::uint32_t millisec) override {
    return Call(ThreadPoolWaitForThreadExit, millisec) != 0;
  }
  void Terminate() override { ReportUnsupported(); }
  ThreadId GetId() const override { return Call(ThreadPoolGetThreadId); }
  void SetPriority(ThreadPriority) override { ReportUnsupported(); }
  ThreadPriority GetPriority() const override {
    return static_cast<ThreadPriority>(Call(ThreadPoolGetPriority));
  }
  std::uint32_t GetExitCode() const override { return Call(ThreadPoolGetExitCode); }

 private:
  static void ReportUnsupported() {
    SafeAssert("!\"not supported for a pool thread\"", kSource, __LINE__);
  }

  template <class Result, class... Parameters, class... Arguments>
  Result Call(Result (*function)(Parameters...), Arguments... arguments) const {
    std::uint32_t error_size = 0;
    const Result result = function(handle_, arguments..., &error_size);
    ThrowPendingError(error_size);
    return result;
  }

  void ThrowPendingError(std::uint32_t size) const {
    if (size == 0) return;
    ErrorBlob blob(size);
    if (ThreadPoolReadError(handle_, blob.data(), size)) {
      throw DeserializeErrorChain(blob.data(), size);
    }
  }

  ThreadPoolThread* handle_ = nullptr;
};

}  // namespace

std::unique_ptr<ThreadAccessor> CreateThread(ThreadRoutine routine, void* argument,
                                             ThreadPriority priority) {
  return ThreadAccessorImpl::Start(ThreadPoolCreateThread, routine, argument, priority,
                                   kSource.At("CreateThread", __LINE__));
}

std::unique_ptr<ThreadAccessor> CreateImpersonatedThread(ThreadRoutine routine, void* argument,
                                                         ThreadPriority priority) {
  return ThreadAccessorImpl::Start(ThreadPoolCreateImpersonatedThread, routine, argument, priority,
                                   kSource.At("CreateImpersonatedThread", __LINE__));
}

}  // namespace Common
