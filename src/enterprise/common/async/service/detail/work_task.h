#pragma once

#include <memory>

#include "enterprise/common/async/action.h"
#include "enterprise/common/async/job.h"
#include "enterprise/common/async/service/detail/thread_pool.h"
#include "enterprise/common/async/service/work.h"

namespace Async::Detail {

// Executes `work` in `pool` and completes `handler` with its result, or with the pool's error when
// the work was refused, was cancelled before it started, or threw. Shared work is kept until then.
std::shared_ptr<Job> SubmitWork(ThreadPool& pool, Work& work, ActionHandler& handler);
std::shared_ptr<Job> SubmitWork(ThreadPool& pool, std::shared_ptr<Work> work,
                                ActionHandler& handler);

}  // namespace Async::Detail
