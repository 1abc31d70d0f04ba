/*
 * Checks LazyBarrier, which performs actions as they are added and reports one result for all of
 * them to the handler given to Join. A first failure, a cancelled job or the barrier's destruction
 * makes it cancel the actions still running, but it waits for them before it is done. The tests
 * complete actions by hand to fix the order of events, and the last one lets completions race with
 * Add, Join and Cancel.
 */
#include "enterprise/common/async/lazy_barrier.h"

#include <array>
#include <stdexcept>
#include <string>

#include "doubles.h"
#include "enterprise/common/async/action_adaptor.h"

namespace Async {
namespace {

// Join returns no job for a barrier without actions, but it does return one after actions were
// added, even if they have all finished. The same barrier serves three times here, so it has to
// start afresh after each Join.
TEST(LazyBarrier, CompletesInsideJoinWhenNothingIsPending) {
  Handler empty, finished, failed;
  InstantAction succeeding, failing(MakeError(kFailure));
  ManualAction skipped;
  LazyBarrier barrier;
  EXPECT_EQ(barrier.Join(empty), nullptr);
  EXPECT_EQ(empty.Count(), 1);

  EXPECT_FALSE(barrier.Add(succeeding));
  EXPECT_FALSE(barrier.Add(succeeding));
  EXPECT_NE(barrier.Join(finished), nullptr);
  EXPECT_THAT(finished.Wait(), IsEmpty());

  EXPECT_TRUE(barrier.Add(failing).Contains(kFailure));
  // Once an action has failed, Add returns that failure and does not perform the new action.
  EXPECT_TRUE(barrier.Add(skipped).Contains(kFailure));
  EXPECT_EQ(skipped.performs, 0);
  barrier.Join(failed);
  EXPECT_THAT(failed.Wait(), ElementsAre(0xF90004, kFailure));
}

TEST(LazyBarrier, ActionWhosePerformThrowsAnythingElseIsAFailureThatCancelsTheOthers) {
  const struct {
    std::function<void()> raise;
    Common::ErrorCode code;
    std::u16string text;
  } cases[] = {
      {[] { throw std::runtime_error("disk on fire"); }, 0xF90007,
       u"ASYNC: STD exception 'disk on fire' has occurred during operation 'Perform'."},
      {[] { throw 42; }, 0xF90008,
       u"ASYNC: Unknown exception has occurred during operation 'Perform'."},
  };
  for (const auto& c : cases) {
    ManualAction running;
    ActionRefAdaptor throwing([&](ActionHandler&) -> std::shared_ptr<Job> {
      c.raise();
      return nullptr;
    });
    Handler handler;
    LazyBarrier barrier;
    barrier.Add(running);
    // The caller's own thread: the exception reaches the caller.
    EXPECT_ANY_THROW(barrier.Add(throwing));
    // Add passes the exception on and also records it as the barrier's failure, so the other
    // action is already cancelled when Add is left.
    EXPECT_EQ(running.cancels, 1);
    running.Complete();  // Only if the cancellation did not.
    barrier.Join(handler);
    EXPECT_THAT(handler.Wait(), ElementsAre(c.code));
    EXPECT_EQ(handler.Result().Message(), c.text);
  }
}

TEST(LazyBarrier, FirstFailureCancelsTheOthersInOrderAndIsTheResult) {
  std::array<ManualAction, 3> actions;
  std::vector<int> order;
  Handler handler;
  LazyBarrier barrier;
  // Action 1 fails and is not cancelled itself, hence the order 0, 2. Action 0 ends on its Cancel,
  // while action 2 ignores it and holds the result back. The error that action 2 completes with
  // comes second and is dropped.
  actions[2].honours_cancel = false;
  for (int i = 0; i < 3; ++i) {
    actions[i].on_cancel = [&order, i] { order.push_back(i); };
    barrier.Add(actions[i]);
  }
  barrier.Join(handler);  // Nobody keeps the job.

  actions[1].Complete(MakeError(kFailure));
  EXPECT_THAT(order, ElementsAre(0, 2));
  EXPECT_EQ(handler.Count(), 0);
  actions[2].Complete(MakeError(kOtherFailure));
  EXPECT_THAT(handler.Wait(), ElementsAre(0xF90004, kFailure));
  EXPECT_EQ(handler.Result().Message(), u"ASYNC: Lazy barrier action job.");
}

TEST(LazyBarrier, CancellingTheJobCancelsAllActions) {
  ManualAction first, second;
  std::shared_ptr<Job> job;
  // Gives up the test's reference while Cancel is still running on that very job, so the job must
  // stay alive until the call returns.
  Handler handler([&] { job.reset(); });
  LazyBarrier barrier;
  barrier.Add(first);
  barrier.Add(second);
  job = barrier.Join(handler);
  job->Cancel();
  EXPECT_THAT(handler.Wait(), ElementsAre(0xF90002));
  EXPECT_EQ(first.cancels + second.cancels, 2);
}

TEST(LazyBarrier, DestructorCancelsAndWaitsForWhatWasNeverJoined) {
  ManualAction action;
  ForeignThrowingAction throwing;
  Signal cancelled;
  std::atomic<bool> ended = false;
  action.honours_cancel = false;
  action.on_cancel = [&] { cancelled.Set(); };
  const std::jthread worker([&] {
    cancelled.Wait();
    // Set before Complete, so a destructor that waits for the completion cannot return while this
    // is still false.
    ended = true;
    action.Complete();
  });
  {
    LazyBarrier barrier;
    barrier.Add(action);
    EXPECT_THROW(barrier.Add(throwing), Foreign);
  }
  EXPECT_TRUE(ended);
}

TEST(LazyBarrier, CompletesOnceWhenAddJoinCancelAndCompletionsRace) {
  for (int round = 0; round < kRounds; ++round) {
    ManualAction succeeding, failing, late;
    Handler handler;
    LazyBarrier barrier;
    barrier.Add(succeeding);
    barrier.Add(failing);
    Race({[&] { succeeding.Complete(); }, [&] { failing.Complete(MakeError(kFailure)); },
          [&] {
            barrier.Add(late);
            // Join cannot return null here, since actions were added before. Nobody completes the
            // late action, so success is not possible: the result is the failure or the
            // cancellation, whichever the barrier met first.
            barrier.Join(handler)->Cancel();
          }});
    ASSERT_EQ(handler.Count(), 1);
    ASSERT_THAT(handler.Wait(),
                testing::AnyOf(ElementsAre(0xF90004, kFailure), ElementsAre(0xF90002)));
  }
}

}  // namespace
}  // namespace Async
