#pragma once

#include <memory>

#include "core/common/error.h"
#include "core/common/non_copyable.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/job_pool.h"
#include "enterprise/common/async/service/detail/stack_service.h"
#include "enterprise/common/async/service/detail/thread_pool.h"
#include "enterprise/common/async/service/thread_environment.h"

namespace Async::Detail {

// Moves completions off the threads that produce them. Any thread may call it.
class CompletionDeliverer : Common::NonCopyable {
 public:
  // All four must outlive the deliverer and its deliveries.
  CompletionDeliverer(ThreadPool& pool, JobPool& job_pool, StackService& stack_service,
                      ThreadEnvironmentAccessor& accessor)
      : pool_(pool), job_pool_(job_pool), stack_service_(stack_service), accessor_(accessor) {}

  // Completes `handler` in `environment` on a thread of the pool, as a job of the job pool, whose
  // default handler gets any failure of that. A delivery that is refused, cancelled or left without
  // a thread is not lost: the thread that learns of it makes it.
  void Deliver(ActionHandler& handler, const Common::Error& error,
               std::shared_ptr<ThreadEnvironment> environment);

 private:
  ThreadPool& pool_;
  JobPool& job_pool_;
  StackService& stack_service_;
  ThreadEnvironmentAccessor& accessor_;
};

}  // namespace Async::Detail
