#include "enterprise/common/async/waiting_handler.h"

#include "enterprise/common/async/job_control.h"
#include "enterprise/common/async/synchronization_callback.h"

namespace Async {

void WaitingHandler::Completed(const Common::Error& error) {
  result_ = error;
  event_.Set();
}

Common::Error WaitingHandler::Wait(std::uint64_t argument) {
  NotifyBeforeWait(argument);
  event_.Wait();
  return result_;
}

Common::Error PerformAndWait(Action& action) {
  WaitingHandler handler;
  JobControl control;
  control.Perform(action, &handler, nullptr);
  return handler.Wait();
}

}  // namespace Async
