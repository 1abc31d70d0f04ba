/*
 * Saves the calling thread's own state before applying the given one, and on destruction leaves
 * the given state first and then restores the saved one.
 */
#include "enterprise/common/async/service/thread_environment.h"

#include <utility>

namespace Async {

ThreadEnvironmentScope::ThreadEnvironmentScope(ThreadEnvironmentAccessor& accessor,
                                               std::shared_ptr<ThreadEnvironment> environment)
    : environment_(std::move(environment)) {
  if (!environment_) return;
  previous_ = accessor.Capture();
  environment_->Apply();
}

ThreadEnvironmentScope::~ThreadEnvironmentScope() {
  if (!environment_) return;
  environment_->Leave();
  previous_->Restore();
}

}  // namespace Async
