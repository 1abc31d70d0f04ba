/*
 * Runs StartOrJob on two actions with one handler and checks whose result the handler gets, how
 * often and when. InstantAction ends inside the start call, while ManualAction ends when the test
 * calls Complete, so the test chooses the order of events. The action that ends first supplies the
 * result, and the other one is not started or is cancelled.
 */
#include "enterprise/common/async/or_job.h"

#include "doubles.h"

namespace Async {
namespace {

TEST(OrJob, SecondActionNeverStartsWhenTheFirstCompletesAtOnce) {
  InstantAction first(MakeError(kFailure));
  ManualAction second;
  Handler handler;
  StartOrJob(first, second, handler);
  EXPECT_THAT(handler.Wait(), ElementsAre(kFailure));
  EXPECT_EQ(second.performs, 0);
}

TEST(OrJob, FirstResultIsToldOnlyWhenBothHaveEnded) {
  ManualAction first, second;
  // The cancellation is counted but does not end the action, so the failure of the second has to
  // be held back until Complete is called below.
  first.honours_cancel = false;
  Handler handler;
  StartOrJob(first, second, handler);  // Nobody keeps the job.
  second.Complete(MakeError(kFailure));
  EXPECT_EQ(first.cancels, 1);
  EXPECT_EQ(handler.Count(), 0);
  first.Complete();
  EXPECT_THAT(handler.Wait(), ElementsAre(kFailure));
}

TEST(OrJob, ForeignExceptionOfTheSecondActionEndsTheFirstWithoutACompletion) {
  ManualAction first;
  first.honours_cancel = false;
  ForeignThrowingAction second;
  Handler handler;
  EXPECT_THROW(StartOrJob(first, second, handler), Foreign);
  // The first action was already running when the second threw. The caller learns of the failure
  // by the exception, so the late completion below must not reach the handler as well.
  EXPECT_EQ(first.cancels, 1);
  first.Complete();
  EXPECT_EQ(handler.Count(), 0);
}

TEST(OrJob, CompletesOnceWhenStartCancelAndBothCompletionsRace) {
  for (int round = 0; round < kRounds; ++round) {
    ManualAction first, second;
    Handler handler;
    Race({[&] {
            const auto job = StartOrJob(first, second, handler);
            second.started.Set();  // It may have been cancelled beforehand.
            if (round % 2 == 0) job->Cancel();
          },
          [&] {
            first.started.Wait();
            first.Complete(MakeError(kFailure));
          },
          [&] {
            second.started.Wait();
            second.Complete(MakeError(kOtherFailure));
          }});
    ASSERT_EQ(handler.Count(), 1);
    // Either failure may win the race, and 0xF90002 can come from the Cancel in the even rounds.
    ASSERT_THAT(handler.Wait(), ElementsAre(testing::AnyOf(kFailure, kOtherFailure, 0xF90002)));
  }
}

}  // namespace
}  // namespace Async
