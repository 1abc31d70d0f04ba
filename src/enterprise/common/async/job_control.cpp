/*
 * Drives one asynchronous run through a lock-free state machine and delivers its result when the
 * action's Perform, a job's Cancel in progress and Completed are all over. Perform opens the
 * claim, starts the action and goes on to PerformReturned; Completed takes the claim, stores the
 * result and goes on to PublishResult; Cancel records its request or calls the job. Whichever
 * comes last calls FinishRun, which resets the control before it calls the handler. The claim
 * decides who may write the fields, the state decides who ends the run.
 */
#include "enterprise/common/async/job_control.h"

#include <new>
#include <thread>
#include <utility>

#include "core/common/messages.h"
#include "core/common/safe_assert.h"
#include "core/common/trace.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/operation_description.h"
#include "enterprise/common/async/safe_invoke.h"
#include "enterprise/common/async/transition_table.h"

// A move can hand the end of the run to another thread, whose handler may destroy the control. So a
// step touches the control after a move only when the new state is one that it alone can leave.
namespace Async {
namespace {

using enum JobControl::RunState;
using Transitions = Detail::TransitionTable<JobControl::STATE_FINISHING + 1>;

constexpr Common::SourceFile kSource{"enterprise/common/async/job_control"};

// The size is STATE_FINISHING + 1, that is 10 + 1 = 11 states, so STATE_FINISHING must stay the
// last enumerator.
constexpr Transitions kTransitions{
    {STATE_BEGIN, STATE_RUNNING},
    {STATE_BEGIN, STATE_COMPLETED_EARLY},
    {STATE_BEGIN, STATE_CANCEL_SCHEDULED_WAIT_ALL},
    {STATE_BEGIN, STATE_FINISHING},
    {STATE_RUNNING, STATE_CANCEL_RUNNING},
    {STATE_RUNNING, STATE_FINISHING},
    {STATE_COMPLETED_EARLY, STATE_COMPLETED_EARLY_CANCEL_SCHEDULED},
    {STATE_COMPLETED_EARLY, STATE_FINISHING},
    {STATE_CANCEL_SCHEDULED_WAIT_ALL, STATE_CANCELED_WAIT_COMPLETION},
    {STATE_CANCEL_SCHEDULED_WAIT_ALL, STATE_COMPLETED_EARLY_CANCEL_SCHEDULED},
    {STATE_CANCEL_SCHEDULED_WAIT_ALL, STATE_CANCEL_ON_RETURN},
    {STATE_CANCEL_SCHEDULED_WAIT_ALL, STATE_FINISHING},
    {STATE_CANCELED_WAIT_COMPLETION, STATE_CANCEL_SCHEDULED_WAIT_ALL},
    {STATE_CANCELED_WAIT_COMPLETION, STATE_FINISHING},
    {STATE_COMPLETED_EARLY_CANCEL_SCHEDULED, STATE_CANCEL_SCHEDULED_WAIT_ALL},
    {STATE_COMPLETED_EARLY_CANCEL_SCHEDULED, STATE_FINISHING},
    {STATE_CANCEL_ON_RETURN, STATE_CANCELED_WAIT_COMPLETION},
    {STATE_CANCEL_ON_RETURN, STATE_CANCEL_ON_RETURN_COMPLETED},
    {STATE_CANCEL_ON_RETURN_COMPLETED, STATE_CANCEL_SCHEDULED_WAIT_ALL},
    {STATE_CANCEL_ON_RETURN_COMPLETED, STATE_FINISHING},
    {STATE_CANCEL_RUNNING, STATE_CANCELED_WAIT_COMPLETION},
    {STATE_CANCEL_RUNNING, STATE_CANCEL_RUNNING_COMPLETED},
    {STATE_CANCEL_RUNNING_COMPLETED, STATE_CANCEL_SCHEDULED_WAIT_ALL},
    {STATE_CANCEL_RUNNING_COMPLETED, STATE_FINISHING},
    {STATE_FINISHING, STATE_BEGIN},
    {STATE_FINISHING, STATE_CANCEL_SCHEDULED_WAIT_ALL},
};
// Pins the packed form, so that a pair added or removed above does not compile until these bytes
// change with it.
static_assert(kTransitions.GetBytes() == Transitions::Bytes{0x00, 0x0C, 0x40, 0x00, 0x62, 0x8D,
                                                            0x14, 0x06, 0x20, 0x00, 0x08, 0x02,
                                                            0x00, 0xC8, 0xAF, 0x00});

constexpr char kSecondPerform[] = R"x(!"State logic broken. Second Perform() called.")x";
constexpr char kDoubtfulSecondPerform[] = R"x(!"State logic broken. Second Perform() called?")x";
constexpr char kSecondCompleted[] = R"x(!"State logic broken. Second Completed() called.")x";
constexpr char kDoubtfulSecondCompleted[] =
    R"x(!"State logic broken. Second Completed() called?")x";
constexpr char kSyncPoint[] = R"(syncPoint && "State logic broken.")";
constexpr char kFinishState[] =
    R"(State() == STATE_CANCEL_SCHEDULED_WAIT_ALL && "State logic broken.")";
constexpr char kPrematureDestruction[] =
    "(state == STATE_BEGIN || state == STATE_CANCEL_SCHEDULED_WAIT_ALL) && "
    R"("Premature JobControl destruction.")";

void Report(const char* expression, std::uint32_t line) {
  Common::SafeAssert(expression, kSource, line);
}

void ReportSecondPerform(JobControl::RunState state) {
  switch (state) {
    case STATE_CANCEL_SCHEDULED_WAIT_ALL:
      return Report(kSecondPerform, 152);
    case STATE_CANCELED_WAIT_COMPLETION:
      return Report(kSecondPerform, 259);
    case STATE_CANCEL_ON_RETURN:
      return Report(kDoubtfulSecondPerform, 390);
    case STATE_CANCEL_RUNNING:
      return Report(kSecondPerform, 302);
    case STATE_CANCEL_RUNNING_COMPLETED:
      return Report(kSecondPerform, 309);
    default:
      return Report(kSecondPerform, 220);
  }
}

void ReportSecondCompleted(JobControl::RunState state) {
  switch (state) {
    case STATE_COMPLETED_EARLY_CANCEL_SCHEDULED:
      return Report(kSecondCompleted, 506);
    case STATE_CANCEL_ON_RETURN_COMPLETED:
      return Report(kSecondCompleted, 523);
    case STATE_CANCEL_RUNNING_COMPLETED:
      return Report(kDoubtfulSecondCompleted, 540);
    default:
      return Report(kSecondCompleted, 478);
  }
}

}  // namespace

class JobControl::PerformExceptionDescription final : public NamedOperationDescription {
 public:
  PerformExceptionDescription()
      : NamedOperationDescription(Messages::PerformOperation, kSource, {50, 55, 60}) {}
};

class JobControl::FinishExceptionDescription final : public NamedOperationDescription {
 public:
  FinishExceptionDescription()
      : NamedOperationDescription(Messages::FinalizeRunOperation, kSource, {69, 74, 79}) {}
};

JobControl::JobControl() noexcept : result_(*GetInvalidResultError()) {}

JobControl::~JobControl() {
  // Both accepted states can mean idle: the second is what a Cancel without a run leaves behind. A
  // handler may destroy the control because Reset has restored one of them before the call.
  const RunState state = State();
  if (state != STATE_BEGIN && state != STATE_CANCEL_SCHEDULED_WAIT_ALL) {
    Report(kPrematureDestruction, 140);
  }
}

bool JobControl::Move(RunState from, RunState to) {
  // A pair missing from the table fails just like a lost race, with the state unchanged, so a
  // retry loop that asks for one would spin for ever. The exchange writes the actual state into
  // the local from, which is why callers read State() again.
  return kTransitions.Allows(from, to) &&
         state_.compare_exchange_strong(from, to, std::memory_order_acq_rel);
}

// For a state that no other thread can leave.
void JobControl::MoveAtSyncPoint(RunState from, RunState to, std::uint32_t line) {
  if (!Move(from, to)) Report(kSyncPoint, line);
}

// A cancellation that the result does not show is kept for the next run.
JobControl::RunState JobControl::StateAfterCancellation() const {
  // Say Cancel has taken a run from STATE_RUNNING over STATE_CANCEL_RUNNING to
  // STATE_CANCELED_WAIT_COMPLETION. If it completes with Canceled, the request is used up and
  // Reset returns to STATE_BEGIN. If it completes with success, STATE_CANCEL_SCHEDULED_WAIT_ALL
  // remains, and PreventiveCancel ends the next run.
  return result_.Contains(Errors::Canceled) ? STATE_FINISHING : STATE_CANCEL_SCHEDULED_WAIT_ALL;
}

void JobControl::Perform(Action& action, ActionHandler* handler, DescriptiveEntity* describer,
                         const Abandoned& abandoned) {
  // The claim must be won before the fields are written, or a refused Perform would overwrite the
  // handler of the run in progress.
  if (Claim idle = Claim::NoRun; !claim_.compare_exchange_strong(idle, Claim::Open)) {
    return ReportSecondPerform(State());
  }
  handler_ = handler;
  describer_ = describer;
  if (PreventiveCancel()) return;

  if (const Common::Error error = SafePerform(action, abandoned)) {
    PerformFailed(error);
  } else {
    PerformReturned();
  }
}

bool JobControl::PreventiveCancel() {
  if (State() != STATE_CANCEL_SCHEDULED_WAIT_ALL) return false;
  if (!Move(STATE_CANCEL_SCHEDULED_WAIT_ALL, STATE_FINISHING)) Report(kSecondPerform, 152);
  FinishRun(MakeCancelledError(kSource.At("PreventiveCancel", 155)));
  return true;
}

Common::Error JobControl::SafePerform(Action& action, const Abandoned& abandoned) {
  const PerformExceptionDescription description;
  try {
    // Completed may come before job_ is assigned, even from another thread. PublishResult
    // therefore leaves the end of the run to PerformReturned as long as this call has not
    // returned.
    return SafeInvoke([&] { job_ = action.Perform(*this); }, description);
  } catch (...) {
    // The handler is not called on this path, and what Reset returns is dropped. Reset comes
    // before abandoned, so the callback finds the control ready for another run.
    EnterFinishingAfterThrow();
    Reset();
    if (abandoned) abandoned(DescribeAnyCurrentException(description));
    throw;
  }
}

void JobControl::PerformFailed(const Common::Error& error) {
  TraceFailure(Common::TraceLevel::HandledFailure, error);
  EnterFinishingAfterThrow();
  FinishRun(error);
}

// The action may have handed this control on before it threw. A completion that is storing its
// result is waited for, and a later one is shut out.
void JobControl::EnterFinishingAfterThrow() {
  // If the claim was taken already, a completion may still be writing result_. STATE_BEGIN is then
  // not left from here until PublishResult has moved it on; otherwise Reset and that completion
  // would write the field at the same time.
  const bool completing = claim_.exchange(Claim::Taken) == Claim::Taken;
  for (;; std::this_thread::yield()) {
    switch (const RunState state = State()) {
      case STATE_BEGIN:
      case STATE_CANCEL_SCHEDULED_WAIT_ALL:
        if (!completing && Move(state, STATE_FINISHING)) return;
        break;
      case STATE_COMPLETED_EARLY:
        if (Move(state, STATE_FINISHING)) return;
        break;
      case STATE_COMPLETED_EARLY_CANCEL_SCHEDULED:
        // Unlike in PerformReturned, the pending cancellation is dropped together with the failed
        // run.
        return MoveAtSyncPoint(state, STATE_FINISHING, 380);
      default:  // The previous run is still being finished.
        break;
    }
  }
}

void JobControl::PerformReturned() {
  const std::shared_ptr<Job> job = job_;
  for (;;) {
    switch (const RunState state = State()) {
      case STATE_BEGIN:
        if (Move(state, STATE_RUNNING)) return;
        break;
      case STATE_COMPLETED_EARLY:
        if (Move(state, STATE_FINISHING)) return FinishRun(std::move(result_));
        break;
      case STATE_CANCEL_SCHEDULED_WAIT_ALL:
        // Without a job there is nothing to call, so the run waits for Completed. With one, the
        // cancellation that arrived during the start is carried out now.
        if (!job) {
          if (Move(state, STATE_CANCELED_WAIT_COMPLETION)) return;
        } else if (Move(state, STATE_CANCEL_ON_RETURN)) {
          return CancelJob(STATE_CANCEL_ON_RETURN, STATE_CANCEL_ON_RETURN_COMPLETED);
        }
        break;
      case STATE_COMPLETED_EARLY_CANCEL_SCHEDULED:
        // The request never reached the job, so it is kept for the next run whatever the result
        // says. The claim stays taken until Reset, so no new Perform can touch the fields after
        // this move.
        MoveAtSyncPoint(state, STATE_CANCEL_SCHEDULED_WAIT_ALL, 270);
        return FinishRun(std::move(result_));
      default:  // The previous run is still being finished.
        break;
    }
  }
}

void JobControl::Cancel() {
  for (;;) {
    switch (const RunState state = State()) {
      case STATE_BEGIN:
      // A finishing run can no longer be cancelled, so the request is left for the next one, and
      // Reset accepts finding it in place of STATE_FINISHING.
      case STATE_FINISHING:
        if (Move(state, STATE_CANCEL_SCHEDULED_WAIT_ALL)) return;
        break;
      case STATE_RUNNING:
        if (Move(state, STATE_CANCEL_RUNNING)) {
          return CancelJob(STATE_CANCEL_RUNNING, STATE_CANCEL_RUNNING_COMPLETED);
        }
        break;
      case STATE_COMPLETED_EARLY:
        if (Move(state, STATE_COMPLETED_EARLY_CANCEL_SCHEDULED)) return;
        break;
      default:  // A cancellation is pending, or another thread is carrying one out.
        return;
    }
  }
}

// Only the thread that entered `cancelling` ends it, so the run cannot finish, nor the control be
// destroyed, while that thread is inside the job. Completed merely moves on to `completed`.
void JobControl::CancelJob(RunState cancelling, RunState completed) {
  const std::shared_ptr<Job> job = job_;
  const auto cancel = [&] {
    if (job) SafeCancel(*job);
  };
  TryFinally(cancel, [&] {
    // If this move succeeds, Completed has yet to publish and will end the run itself, perhaps at
    // once, so only locals may be used afterwards. If it fails, the result is there: a failed
    // exchange still reads with acquire order, which makes result_ visible to
    // StateAfterCancellation.
    if (Move(cancelling, STATE_CANCELED_WAIT_COMPLETION)) return;
    MoveAtSyncPoint(completed, StateAfterCancellation(), 293);
    FinishRun(std::move(result_));
  });
}

void JobControl::Completed(const Common::Error& error) {
  if (Claim open = Claim::Open; !claim_.compare_exchange_strong(open, Claim::Taken)) {
    return ReportSecondCompleted(State());
  }
  result_ = error;
  // The result has to be published even if describing it throws, or the run would never end.
  TryFinally([this] { DecorateError(); }, [this] { PublishResult(); });
}

void JobControl::DecorateError() {
  if (!result_ || !describer_) return;
  try {
    result_ = WithCause(MakeDescriptionError(describer_->Describe()), result_);
  } catch (const Common::Error&) {
    // The failure itself matters more than whose it was.
  } catch (const std::bad_alloc&) {
    // Likewise.
  }
}

void JobControl::PublishResult() {
  for (;;) {
    switch (const RunState state = State()) {
      case STATE_BEGIN:
        if (Move(state, STATE_COMPLETED_EARLY)) return;
        break;
      case STATE_RUNNING:
        if (Move(state, STATE_FINISHING)) return FinishRun(std::move(result_));
        break;
      case STATE_CANCEL_SCHEDULED_WAIT_ALL:
        if (Move(state, STATE_COMPLETED_EARLY_CANCEL_SCHEDULED)) return;
        break;
      case STATE_CANCELED_WAIT_COMPLETION:
        MoveAtSyncPoint(state, StateAfterCancellation(), 498);
        return FinishRun(std::move(result_));
      case STATE_CANCEL_ON_RETURN:
        // The thread inside the job's Cancel delivers the result once that call is over.
        if (Move(state, STATE_CANCEL_ON_RETURN_COMPLETED)) return;
        break;
      case STATE_CANCEL_RUNNING:
        if (Move(state, STATE_CANCEL_RUNNING_COMPLETED)) return;
        break;
      default:  // The previous run is still being finished.
        break;
    }
  }
}

// The fields are emptied first: once the state is back, they belong to the next run.
JobControl::EndedRun JobControl::Reset() {
  EndedRun run{std::exchange(handler_, nullptr), std::move(job_)};
  result_ = *GetInvalidResultError();
  // The claim is freed before the state moves, so another thread may open a run while the state is
  // still STATE_FINISHING; the loops in PerformReturned, PublishResult and
  // EnterFinishingAfterThrow wait that out. In the opposite order, a Perform that saw STATE_BEGIN
  // could still be refused.
  claim_.store(Claim::NoRun, std::memory_order_release);
  if (!Move(STATE_FINISHING, STATE_BEGIN) && State() != STATE_CANCEL_SCHEDULED_WAIT_ALL) {
    Report(kFinishState, 661);
  }
  return run;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the error must outlive the result field.
void JobControl::FinishRun(Common::Error error) {
  // From here the handler may start a new run or destroy the control, so only the local run and
  // error are used, and SafeFinishRun is static. The local also keeps the job alive until the
  // handler returns.
  const EndedRun run = Reset();
  if (run.handler) return SafeFinishRun(*run.handler, error);
  TraceFailure(
      Common::TraceLevel::HandledFailure,
      Common::Error(Errors::Unhandled, "Can't perform JobControl::SafeFinishRun with null handler.",
                    kSource.At("FinishRun", 665)));
}

void JobControl::SafeFinishRun(ActionHandler& handler, const Common::Error& error) {
  TraceFailure(Common::TraceLevel::HandledFailure,
               SafeInvoke([&] { handler.Completed(error); }, FinishExceptionDescription()));
}

}  // namespace Async
