// The job framework's errors and job descriptions keep the locations that stored errors carry.

#include <memory>
#include <optional>

#include "doubles.h"
#include "enterprise/common/async/descriptive_entity.h"
#include "enterprise/common/async/job_control.h"
#include "enterprise/common/async/job_registry.h"
#include "enterprise/common/async/lazy_barrier.h"
#include "support/error_sites.h"
#include "support/trace_recorder.h"

namespace Async {
namespace {

using Registry = JobRegistry<ActionHandler*>;

// The value registered with each job is the very handler to complete, so nothing has to be looked
// up.
struct Forwarding final : Registry::CompletionHandler {
  void Completed(const Common::Error& error, ActionHandler* const& handler) override {
    handler->Completed(error);
  }
};

// Each block provokes its errors and keeps them for the table at the end, which checks the code,
// source, function and position of each.
TEST(JobErrors, KeepTheirFixedLocations) {
  const Testing::TraceRecorder traces;

  ManualAction unhonoured;
  // The first run outlasts the Cancel and ends only by the Complete below.
  unhonoured.honours_cancel = false;
  Handler first, cancelled_beforehand;
  JobControl control;
  control.Perform(unhonoured, &first, nullptr);
  control.Cancel();
  unhonoured.Complete();
  first.Wait();
  // The control is already cancelled, so this run ends with 0xF90002 from PreventiveCancel. Nobody
  // completes the action a second time, so the wait relies on the control alone.
  control.Perform(unhonoured, &cancelled_beforehand, nullptr);
  cancelled_beforehand.Wait();

  InstantAction instant;
  // With no handler to take the result, the error can be picked up only from the traces. The loop
  // keeps the last one traced, so it has to run before the later blocks add theirs.
  JobControl().Perform(instant, nullptr, nullptr);
  Common::Error unhandled;
  for (const auto& entry : traces.Entries()) {
    if (entry.error) unhandled = entry.error;
  }

  ManualAction joined;
  Handler barrier_handler;
  LazyBarrier barrier;
  barrier.Add(joined);
  const std::shared_ptr<Job> barrier_job = barrier.Join(barrier_handler);
  // Described before the Cancel, while the joined action has not been completed.
  const Common::Error barrier_description = MakeDescriptionError(barrier_job->Describe());
  barrier_job->Cancel();
  barrier_handler.Wait();

  CommonDescriptiveEntity owner{{}, u"owner"};
  Forwarding forwarding;
  std::optional<Registry> registry{owner};
  ManualAction running;
  Handler running_handler, stopped, second_stop;
  registry->Perform(running, &running_handler, forwarding);
  // A soft shutdown waits for the running job. That keeps it pending long enough to be described
  // in the table, and makes the second shutdown fail at once with 0xF90001.
  const std::shared_ptr<Job> shutdown = registry->Shutdown(stopped, /*hard=*/false);
  registry->Shutdown(second_stop, /*hard=*/false);
  second_stop.Wait();

  constexpr char kBarrier[] = "enterprise/common/async/lazy_barrier";
  constexpr char kRegistry[] = "enterprise/common/async/job_registry";
  constexpr char kControl[] = "enterprise/common/async/job_control";
  Testing::ExpectErrorSites({
      {cancelled_beforehand.Result(), 0xF90002, kControl, "PreventiveCancel", 155},
      {unhandled, 0xF90015, kControl, "FinishRun", 665},
      {barrier_description, 0xF90004, kBarrier, "Describe", 242},
      {barrier_handler.Result(), 0xF90002, kBarrier, "Cancel", 231},
      {MakeDescriptionError(shutdown->Describe()), 0xF90004, kRegistry, "Describe", 107},
      {second_stop.Result(), 0xF90001, kRegistry, "Shutdown", 190},
  });

  // Lets the first shutdown finish, so that no job still refers to the handlers when they are
  // destroyed.
  running.Complete();
  stopped.Wait();
}

}  // namespace
}  // namespace Async
