#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/common/error.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/descriptive_entity.h"
#include "enterprise/common/async/job.h"

namespace Async {

// Runs one action at a time and hands its completion to one handler, exactly once. It takes no lock
// and allocates only to describe a failure.
//
// Cancel() and Completed() may come from any thread. The handler may start the next run, or
// destroy this control, from inside its Completed(). It is never called while the action's Perform
// or the job's Cancel is still running: whichever thread comes last calls it.
//
// A Perform during a run and a second Completed raise an assertion and are ignored.
class JobControl : public ActionHandler {
 public:
  enum RunState : std::uint64_t {
    STATE_BEGIN,                             // Idle, or inside the action's Perform.
    STATE_RUNNING,                           // Waiting for Completed.
    STATE_COMPLETED_EARLY,                   // Completed inside the action's Perform.
    STATE_CANCEL_SCHEDULED_WAIT_ALL,         // For the run that is starting, or for the next one.
    STATE_CANCELED_WAIT_COMPLETION,          // The job has been told.
    STATE_COMPLETED_EARLY_CANCEL_SCHEDULED,  // Completed and cancelled inside the action's Perform.
    STATE_CANCEL_ON_RETURN,                  // Perform is inside the job's Cancel...
    STATE_CANCEL_ON_RETURN_COMPLETED,        // ...and Completed has arrived.
    STATE_CANCEL_RUNNING,                    // Cancel is inside the job's Cancel...
    STATE_CANCEL_RUNNING_COMPLETED,          // ...and Completed has arrived.
    STATE_FINISHING,
  };

  JobControl() noexcept;
  ~JobControl() override;

  // `handler` must outlive the run; without one the result is lost. A failure that the action
  // completes with is wrapped in the description of `describer`, which may be null.
  //
  // A Common::Error that the action throws becomes the result. Any other exception passes through
  // and ends the run without a completion; `abandoned` then runs in the handler's place, with the
  // error that the exception means.
  using Abandoned = std::function<void(const Common::Error& exception)>;
  void Perform(Action& action, ActionHandler* handler, DescriptiveEntity* describer,
               const Abandoned& abandoned = {});

  // Cancels the run. A cancellation that finds no run, or that the action does not honour, stays
  // pending and cancels the next run before it starts. A Common::Error that the job's Cancel throws
  // is traced, and the run goes on.
  void Cancel();

  // For the action.
  void Completed(const Common::Error& error) override;

  RunState State() const { return state_.load(std::memory_order_acquire); }

 private:
  class PerformExceptionDescription;
  class FinishExceptionDescription;

  // Guards the fields, which are written before the move that publishes them: one Perform opens a
  // run, and one Completed, or the failure of the action's Perform, takes the right to end it.
  enum class Claim : std::uint8_t { NoRun, Open, Taken };

  // What a run leaves behind once the control is ready for the next one.
  struct EndedRun {
    ActionHandler* handler;
    std::shared_ptr<Job> job;
  };

  bool Move(RunState from, RunState to);
  void MoveAtSyncPoint(RunState from, RunState to, std::uint32_t line);
  RunState StateAfterCancellation() const;

  bool PreventiveCancel();
  Common::Error SafePerform(Action& action, const Abandoned& abandoned);
  void PerformFailed(const Common::Error& error);
  void PerformReturned();
  void EnterFinishingAfterThrow();
  void CancelJob(RunState cancelling, RunState completed);
  void DecorateError();
  void PublishResult();

  EndedRun Reset();
  void FinishRun(Common::Error error);
  static void SafeFinishRun(ActionHandler& handler, const Common::Error& error);

  std::atomic<RunState> state_ = STATE_BEGIN;
  std::atomic<Claim> claim_ = Claim::NoRun;
  ActionHandler* handler_ = nullptr;
  DescriptiveEntity* describer_ = nullptr;
  Common::Error result_;
  std::shared_ptr<Job> job_;
};

}  // namespace Async
