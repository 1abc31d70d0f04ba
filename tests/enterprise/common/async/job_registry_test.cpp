/*
 * Checks how JobRegistry and JobPool keep track of running actions and how they shut down. The
 * fixture passes each action to the registry together with a pointer to its handler, gets that
 * pointer back on completion and forwards the result to it. A shutdown reports to its own handler
 * once the last action has ended, and the tests look at what holds it up and what must not. The
 * races at the end of the registry tests let completions, cancellations and late actions meet a
 * shutdown.
 */
#include "enterprise/common/async/job_registry.h"

#include <array>
#include <optional>

#include "doubles.h"
#include "enterprise/common/async/job_pool.h"
#include "support/trace_recorder.h"

namespace Async {
namespace {

using Registry = JobRegistry<ActionHandler*>;

// The handler base is private, so only members can pass the fixture as a CompletionHandler. The
// tests therefore go through Perform instead of calling the registry.
class JobRegistryTest : public testing::Test, Registry::CompletionHandler {
 protected:
  std::shared_ptr<Job> Perform(Action& action, ActionHandler& handler) {
    return registry_->Perform(action, &handler, *this);
  }

  // Members are destroyed from the last to the first. The registry thus goes before the owner it
  // was built with, and the recorder outlives both.
  Testing::TraceRecorder traces_;
  CommonDescriptiveEntity owner_{{}, u"owner"};
  std::optional<Registry> registry_{owner_};
  Handler stopped_;

 private:
  void Completed(const Common::Error& error, ActionHandler* const& handler) override {
    handler->Completed(error);
  }
};

TEST_F(JobRegistryTest, HardShutdownCancelsInOrderAndEndsAfterTheLastAction) {
  std::array<ManualAction, 3> actions;
  std::array<Handler, 3> handlers;
  std::vector<int> order;
  // The other two actions end when they are cancelled. This one does not, and so it alone keeps
  // stopped_ waiting.
  actions[1].honours_cancel = false;
  for (int i = 0; i < 3; ++i) {
    actions[i].on_cancel = [&order, i] { order.push_back(i); };
    Perform(actions[i], handlers[i]);
  }
  const auto job = registry_->Shutdown(stopped_);
  EXPECT_EQ(job->Describe().text, u"ASYNC: Job registry hard shutdown job.");
  EXPECT_THAT(order, ElementsAre(0, 1, 2));
  EXPECT_THAT(handlers[0].Wait(), ElementsAre(0xF90004, 0xF90002));
  EXPECT_EQ(stopped_.Count(), 0);

  actions[1].Complete();
  EXPECT_THAT(stopped_.Wait(), IsEmpty());
}

TEST_F(JobRegistryTest, SoftShutdownOnlyWaitsAndRefusesWhatComesLater) {
  ManualAction running, late;
  Handler handler, refused, second;
  Perform(running, handler);
  const auto job = registry_->Shutdown(stopped_, /*hard=*/false);
  EXPECT_EQ(job->Describe().text, u"ASYNC: Job registry soft shutdown job.");

  // A refused action still yields a job. The refusal comes through the handler, as 0xF90017 under
  // the owner's description, and the action is not performed. A second Shutdown has no job and
  // fails with 0xF90001.
  EXPECT_NE(Perform(late, refused), nullptr);
  EXPECT_THAT(refused.Wait(), ElementsAre(0xF90004, 0xF90017));
  EXPECT_EQ(refused.Result().Message(), u"owner");
  EXPECT_EQ(registry_->Shutdown(second), nullptr);
  EXPECT_THAT(second.Wait(), ElementsAre(0xF90001));
  // No count can be negative, so a sum of 0 means that all three are 0.
  EXPECT_EQ(late.performs + running.cancels + stopped_.Count(), 0);

  running.Complete();
  EXPECT_EQ(stopped_.Count(), 1);
}

// An action must leave the registry whichever way it ends: with a handler that throws an error,
// which is traced, with one that throws Foreign, or by throwing from its own Perform. One entry
// left behind would keep stopped_ from being called.
TEST_F(JobRegistryTest, NothingThatThrowsHoldsUpTheShutdown) {
  InstantAction action;
  ForeignThrowingAction throwing;
  Handler unused, throws_error([] { throw MakeError(kFailure); }),
      throws_foreign([] { throw Foreign{}; });
  Perform(action, throws_error);
  EXPECT_THROW(Perform(action, throws_foreign), Foreign);
  EXPECT_THROW(Perform(throwing, unused), Foreign);

  registry_->Shutdown(stopped_, /*hard=*/false);
  EXPECT_EQ(stopped_.Count(), 1);
  ASSERT_EQ(traces_.Entries().size(), 1U);
  EXPECT_THAT(CodesOf(traces_.Entries()[0].error), ElementsAre(0xF90011, kFailure));
}

TEST_F(JobRegistryTest, HardShutdownGoesOnPastAJobThatCannotBeCancelled) {
  ManualAction stubborn, next;
  // The throw costs the first action its cancellation, but the next one is still cancelled. The
  // first stays in the registry until it completes, and the shutdown waits for it.
  stubborn.on_cancel = [] { throw MakeError(kFailure); };
  Handler stubborn_handler, next_handler;
  Perform(stubborn, stubborn_handler);
  Perform(next, next_handler);
  registry_->Shutdown(stopped_);
  EXPECT_EQ(next_handler.Count(), 1);
  EXPECT_EQ(stopped_.Count(), 0);

  stubborn.Complete();
  EXPECT_EQ(stopped_.Count(), 1);
  ASSERT_EQ(traces_.Entries().size(), 1U);
  EXPECT_EQ(traces_.Entries()[0].level, 4U);
  EXPECT_THAT(CodesOf(traces_.Entries()[0].error), ElementsAre(kFailure));
}

TEST_F(JobRegistryTest, ReportsDestructionWithoutShutdown) {
  registry_.reset();
  EXPECT_THAT(traces_.Assertions(),
              ElementsAre("assertValue || !\"~JobRegistryBase without Shutdown\""));
}

TEST_F(JobRegistryTest, ShutdownRacingWithActionsCompletesEachOnceAndItselfLast) {
  for (int round = 0; round < kRounds; ++round) {
    ManualAction early, late;
    Handler early_handler, late_handler;
    // The early action was performed before the race, so the shutdown has to wait for it. The late
    // one may be refused when the shutdown is already over, which is why it is not checked here.
    Handler stopped([&] { EXPECT_EQ(early_handler.Count(), 1); });
    const auto job = Perform(early, early_handler);
    // Nobody completes the late action. It ends because the shutdown cancels it or because it is
    // refused.
    Race({[&] { early.Complete(); }, [&] { job->Cancel(); }, [&] { Perform(late, late_handler); },
          [&] { registry_->Shutdown(stopped); }});
    ASSERT_THAT((std::array{early_handler.Count(), late_handler.Count(), stopped.Count()}),
                ElementsAre(1, 1, 1));
    // A registry takes no more work after its shutdown, so each round needs a new one. The last of
    // them is shut down after the loop, because destruction without that raises an assertion.
    registry_.emplace(owner_);
  }
  registry_->Shutdown(stopped_);
  EXPECT_THAT(traces_.Assertions(), IsEmpty());
}

TEST_F(JobRegistryTest, ShutdownHandlerMayDestroyTheRegistry) {
  for (int round = 0; round < kRounds; ++round) {
    ManualAction first, second;
    // Shutdown itself or the thread of either action may be the last to finish and call this.
    // Nothing may use the registry once the handler has run.
    Handler first_handler, second_handler, stopped([&] { registry_.reset(); });
    Perform(first, first_handler);
    Perform(second, second_handler);
    Race({[&] { first.Complete(); }, [&] { second.Complete(); },
          [&] { registry_->Shutdown(stopped); }});
    ASSERT_EQ(stopped.Count(), 1);
    registry_.emplace(owner_);
  }
  registry_->Shutdown(stopped_);
  EXPECT_THAT(traces_.Assertions(), IsEmpty());
}

// The failure carries the pool's name as its description and goes to one handler only: the default
// is called just for the action that brings none.
TEST(JobPool, PrefersTheActionsOwnHandlerToTheDefault) {
  Handler fallback;
  const auto own = std::make_shared<Handler>();
  InstantAction failing(MakeError(kFailure));
  JobPool pool({}, "pool", &fallback);
  pool.Perform(failing, own);
  EXPECT_THAT(own->Wait(), ElementsAre(0xF90004, kFailure));
  EXPECT_EQ(own->Result().Message(), u"pool");
  EXPECT_EQ(fallback.Count(), 0);
  pool.Perform(failing, nullptr);
  EXPECT_EQ(fallback.Count(), 1);
  pool.HardShutdown();
}

// Of the five calls on the pool two leave a trace: the failure that no handler took, and the
// second HardShutdown. Cancelling the running action leaves none, nor does the action offered
// after the shutdown.
TEST(JobPool, TracesAnUnhandledFailureAndAFailedShutdownButNoCancellation) {
  const Testing::TraceRecorder traces;
  InstantAction failing(MakeError(kFailure));
  ManualAction running;
  JobPool pool({}, "pool", nullptr);
  pool.Perform(failing, nullptr);
  pool.Perform(running, nullptr);
  pool.HardShutdown();
  EXPECT_EQ(running.cancels, 1);
  pool.Perform(failing, nullptr);
  pool.HardShutdown();

  const auto entries = traces.Entries();
  ASSERT_EQ(entries.size(), 2U);
  EXPECT_EQ(entries[0].level, 3U);
  EXPECT_THAT(CodesOf(entries[0].error), ElementsAre(0xF90015, 0xF90004, kFailure));
  EXPECT_EQ(entries[1].level, 1U);
  EXPECT_THAT(CodesOf(entries[1].error), ElementsAre(0xF90014, 0xF90001));
  EXPECT_EQ(entries[1].text, "ASYNC: Execution entity 'pool' shutting down failed.");
}

}  // namespace
}  // namespace Async
