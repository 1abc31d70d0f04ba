#pragma once

#include <memory>

#include "enterprise/common/async/action.h"
#include "enterprise/common/async/job.h"

namespace Async {

// Performs both actions at once, in their order. The first to complete decides the result and has
// the other cancelled; `handler` is completed only when both have ended. The job cancels both.
std::shared_ptr<Job> StartOrJob(Action& first, Action& second, ActionHandler& handler);

}  // namespace Async
