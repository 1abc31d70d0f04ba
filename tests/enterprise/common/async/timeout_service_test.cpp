/*
 * Checks that timeouts from a TimeoutService complete their handlers once, whether they fire, are
 * cancelled, are stopped or lose a race. Handlers run on another thread in the environment of the
 * caller who started the timeout. An empty result means that the time ran out normally, 0xF90002
 * that the timeout was cancelled, and 0xF9000A that the service was stopped first. A stopped
 * service stays stopped, so tests that go round in a loop create a new one.
 */
#include "enterprise/common/async/service/timeout_service.h"

#include <array>
#include <new>
#include <stdexcept>

#include "doubles.h"
#include "support/allocations.h"
#include "support/trace_recorder.h"

namespace Async {
namespace {

class TimeoutServiceTest : public testing::Test {
 protected:
  ValueAccessor accessor_;
  // Built from the accessor, which must therefore be declared above it and is destroyed after it.
  std::unique_ptr<TimeoutService> service_ = CreateTimeoutService(accessor_);
};

TEST_F(TimeoutServiceTest, FiresOnAnotherThreadInTheStartersEnvironment) {
  thread_value = 5;
  Handler first([] { EXPECT_EQ(thread_value, 5); }), second;
  const auto action = service_->MakeTimeoutAction({}, 0);
  const auto job = action->Perform(first);
  // One action may be performed several times, and each time starts a timeout of its own.
  action->Perform(second);
  EXPECT_THAT(first.Wait(), IsEmpty());
  EXPECT_THAT(second.Wait(), IsEmpty());
  EXPECT_NE(first.Thread(), std::this_thread::get_id());

  service_.reset();
  // The job may outlive its service. Cancelling it now must neither touch the service nor complete
  // the handler again.
  job->Cancel();
  EXPECT_EQ(first.Count(), 1);
}

TEST_F(TimeoutServiceTest, CompletesAHandlerWhoseEnvironmentCannotBeApplied) {
  std::vector<std::string> texts;
  {
    const Testing::TraceRecorder traces;
    thread_value = ValueAccessor::kRefused;
    Handler handler;
    const auto job = service_->MakeTimeoutAction({}, 0)->Perform(handler);
    // The refused value was captured when the timeout started, so resetting it here changes
    // nothing for the handler but keeps this thread usable.
    thread_value = 0;
    EXPECT_THAT(handler.Wait(), IsEmpty());
    service_.reset();
    for (const auto& entry : traces.Entries()) texts.push_back(entry.text);
  }
  EXPECT_THAT(texts, ElementsAre("STD exception 'refused' has occurred in a thread environment."));
}

TEST_F(TimeoutServiceTest, HandlerMayStartAndCancelOtherTimeouts) {
  Handler cancelled, last;
  const auto job = service_->StartTimeout({}, kNever, cancelled);
  // Runs on the thread of the timeouts and calls back into the service. It would block forever if
  // the service held a lock needed by these calls while it runs a handler.
  Handler first([&] {
    job->Cancel();
    service_->StartTimeout({}, 1, last);
  });
  service_->StartTimeout({}, 0, first);
  first.Wait();
  EXPECT_THAT(last.Wait(), IsEmpty());
  ASSERT_THAT(cancelled.Wait(), ElementsAre(0xF90002));
  EXPECT_EQ(cancelled.Result().Head()->Location.line, 104U);
}

TEST_F(TimeoutServiceTest, StopTimesOutPendingAndLaterJobsEvenIfAHandlerThrows) {
  Handler throwing([] { throw MakeError(kFailure); }), pending, late;
  // Started before the pending one, so that its exception could keep the other from being
  // completed if Stop did not contain it.
  service_->StartTimeout({}, kNever, throwing);
  service_->StartTimeout({}, kNever, pending);
  service_->Stop();
  service_->Stop();
  EXPECT_EQ(throwing.Count(), 1);
  EXPECT_THAT(pending.Wait(), ElementsAre(0xF9000A));

  // There is no job to return after Stop, because the handler has already been completed with the
  // same code as the pending one.
  EXPECT_EQ(service_->StartTimeout({}, 0, late), nullptr);
  EXPECT_THAT(late.Wait(), ElementsAre(0xF9000A));
}

TEST_F(TimeoutServiceTest, HandlerThatThrowsAnythingOnTheTimeoutsThreadIsTracedAndRemoved) {
  const Testing::TraceRecorder traces;
  Signal fired_std, fired_other;
  Handler by_std([&] {
    fired_std.Set();
    throw std::runtime_error("disk on fire");
  });
  Handler by_other([&] {
    fired_other.Set();
    throw 42;
  });
  service_->StartTimeout({}, 0, by_std);
  service_->StartTimeout({}, 0, by_other);
  // Both handlers must have been entered before Stop, or it could complete them itself. The code 0
  // checked below, instead of 0xF9000A, confirms that the timeout fired.
  fired_std.Wait();
  fired_other.Wait();
  // Returns once both jobs have left the service.
  service_->Stop();

  EXPECT_EQ(by_std.Count(), 1);
  EXPECT_EQ(by_other.Count(), 1);
  EXPECT_EQ(by_std.Result().Code(), 0U);
  std::vector<std::string> texts;
  for (const auto& entry : traces.Entries()) {
    EXPECT_EQ(entry.code, 0xF90011U);
    texts.push_back(entry.text);
  }
  EXPECT_THAT(texts, testing::UnorderedElementsAre(
                         "ASYNC: STD exception 'disk on fire' has occurred while handling "
                         "operation completion.",
                         "ASYNC: Unknown exception has occurred while handling operation "
                         "completion."));
}

TEST_F(TimeoutServiceTest, ActionOrTimeoutDecidesWhicheverEndsFirst) {
  ManualAction quick, slow;
  Handler in_time, too_late;
  // The timeout cannot fire here, so the action decides. With the delay of 1 below the action
  // never ends by itself, so the handler gets the error passed in and the action is cancelled.
  service_->PerformWithTimeout({}, quick, kNever, MakeError(kOtherFailure), in_time);
  quick.Complete(MakeError(kFailure));
  EXPECT_THAT(in_time.Wait(), ElementsAre(kFailure));

  service_->PerformWithTimeout({}, slow, 1, MakeError(kOtherFailure), too_late);
  EXPECT_THAT(too_late.Wait(), ElementsAre(kOtherFailure));
  EXPECT_EQ(slow.cancels, 1);
}

TEST_F(TimeoutServiceTest, StartThatThrowsLeavesNothingForStopToComplete) {
  for (std::size_t successes = 0;; ++successes) {
    Handler handler;
    std::shared_ptr<Job> job;
    try {
      const Testing::AllocationWatch watch(successes);
      job = service_->StartTimeout({}, kNever, handler);
    } catch (const std::bad_alloc&) {
    } catch (const Common::Error&) {  // There was no memory for the monitor's thread.
    }
    // Replacing the service destroys the old one, which completes whatever is pending. A timeout
    // whose start threw must not be among that, hence the count 0.
    service_ = CreateTimeoutService(accessor_);
    ASSERT_EQ(handler.Count(), job ? 1 : 0) << successes;
    if (job) break;
  }
}

TEST_F(TimeoutServiceTest, CompletesEachOnceWhenStartFiringCancelAndStopRace) {
  for (int round = 0; round < kRounds; ++round) {
    std::array<Handler, 3> handlers;
    const auto job = service_->StartTimeout({}, round % 2, handlers[0]);
    Race({[&] { job->Cancel(); }, [&] { service_->StartTimeout({}, 0, handlers[1]); },
          [&] {
            // The result is null if Stop came first. The handler has then been completed already
            // and there is nothing to cancel.
            if (const auto late = service_->StartTimeout({}, 0, handlers[2])) late->Cancel();
          },
          [&] {
            // Makes sure that in every third round a timeout fires before Stop, which could
            // otherwise overtake all of them.
            if (round % 3 == 0) handlers[1].Wait();
            service_->Stop();
          }});
    for (const Handler& handler : handlers) ASSERT_EQ(handler.Count(), 1);
    service_ = CreateTimeoutService(accessor_);
  }
}

}  // namespace
}  // namespace Async
