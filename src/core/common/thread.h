#pragma once

#include <cstdint>
#include <memory>

#include "core/common/non_copyable.h"
#include "core/common/thread_accessor.h"

namespace Common {

// A POSIX thread of the library's own, which runs with every signal blocked.
//
// Its owner waits for it before destroying it; otherwise an assertion is raised and the thread is
// detached. Terminate cancels it asynchronously, so a routine that may be terminated must hold no
// resources. A thread that cannot be started raises an assertion and has the id 0.
class Thread final : public ThreadAccessor, NonCopyable {
 public:
  Thread(ThreadRoutine routine, void* argument);
  ~Thread() override;

  void Wait() override;
  bool Wait(std::uint32_t millisec) override;
  void Terminate() override;
  ThreadId GetId() const override;  // 0 once the thread has been waited for.
  void SetPriority(ThreadPriority priority) override;
  ThreadPriority GetPriority() const override;
  std::uint32_t GetExitCode() const override;

 private:
  struct Data;

  std::shared_ptr<Data> data_;  // Shared with the running thread.
};

}  // namespace Common
