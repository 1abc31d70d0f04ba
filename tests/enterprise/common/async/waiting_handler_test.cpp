/*
 * Checks WaitingHandler, which blocks a thread until a result arrives, and the callbacks told
 * before such a wait. Callbacks form a stack for each thread: Wait passes its argument to the
 * newest, then to older ones until one consumes it. The test callbacks append their name and the
 * argument to a shared log, so "b1a1" means that b was told before a.
 */
#include "enterprise/common/async/waiting_handler.h"

#include <string>

#include "doubles.h"
#include "enterprise/common/async/service/service.h"
#include "enterprise/common/async/synchronization_callback.h"
#include "support/allocations.h"
#include "support/trace_recorder.h"

namespace Async {
namespace {

class Callback final : public SynchronizationCallback {
 public:
  Callback(char name, std::string& log) : name_(name), log_(log) {}

  bool OnBeforeWait(std::uint64_t argument) override {
    log_ += name_ + std::to_string(argument);
    return consumes;
  }

  bool consumes = false;

 private:
  const char name_;
  std::string& log_;
};

TEST(WaitingHandler, KeepsItsResultWithManualResetAndConsumesItWithAutomatic) {
  WaitingHandler manual(/*auto_reset=*/false);
  manual.Completed(MakeError(kFailure));
  EXPECT_EQ(manual.Wait().Code(), kFailure);
  EXPECT_EQ(manual.Wait().Code(), kFailure);

  WaitingHandler automatic;
  automatic.Completed(MakeError(kFailure));
  EXPECT_EQ(automatic.Wait().Code(), kFailure);
  // The first result was consumed, so this wait blocks until the other thread delivers a new one.
  const std::jthread other([&] { automatic.Completed(MakeError(kOtherFailure)); });
  EXPECT_EQ(automatic.Wait().Code(), kOtherFailure);
}

TEST(WaitingHandler, WaitsAlthoughTheServiceCannotBeBuilt) {
  const Testing::TraceRecorder traces;
  WaitingHandler handler(/*auto_reset=*/false);
  handler.Completed(MakeError(kFailure));
  // Fails a later allocation in each round until Wait needs no more than were granted. The result
  // must arrive in every round, even if the service that holds the callbacks could not be built.
  for (std::size_t successes = 0;; ++successes) {
    const Testing::AllocationWatch watch(successes, 1);
    ASSERT_EQ(handler.Wait().Code(), kFailure);
    if (watch.Count() <= successes) break;
  }
  EXPECT_EQ(&GetSynchronizationCallbacks(), &GetService().GetSynchronizationCallbackStorage());
  EXPECT_THAT(traces.Entries(), IsEmpty());
}

TEST(SynchronizationCallbacks, AreToldNewestFirstOnTheirOwnThreadOnly) {
  std::string log;
  Callback bottom('a', log), top('b', log);
  SynchronizationCallbackStorage& storage = GetSynchronizationCallbacks();
  storage.Push(bottom);
  storage.Push(top);
  WaitingHandler handler(/*auto_reset=*/false);
  handler.Completed({});

  handler.Wait(1);
  // The callbacks were pushed on the main thread, so this wait tells nobody and no 2 appears in
  // the log.
  std::jthread([&] { handler.Wait(2); }).join();
  top.consumes = true;
  handler.Wait(3);
  EXPECT_EQ(log, "b1a1b3");

  EXPECT_EQ(storage.Pop(), &top);
  EXPECT_EQ(storage.Pop(), &bottom);
  EXPECT_EQ(storage.Pop(), nullptr);
}

TEST(SynchronizationCallbacks, ReplayWhatASuppressionHeldBack) {
  std::string log;
  Callback bottom('a', log), top('b', log);
  TlsSynchronizationCallbackStorage storage;
  storage.Push(bottom);
  bottom.AdjustSuppression(1);
  // The suppression is back at 0 but no wait happened meanwhile, so there is nothing to replay.
  bottom.AdjustSuppression(-1);
  bottom.AdjustSuppression(2);
  storage.NotifyBeforeWait(7);
  storage.Push(top);  // Inherits 2.
  storage.NotifyBeforeWait(7);
  top.AdjustSuppression(-1);
  EXPECT_EQ(log, "");

  // The count of top goes from 2 over 1 to 0, and only now is its missed wait replayed, with the
  // argument 0 and not 7. Bottom still holds its own count of 2 until the Pop passes the 0 on to
  // it, and then replays its wait too.
  top.AdjustSuppression(-1);
  EXPECT_EQ(log, "b0");
  storage.Pop();  // Hands 0 down.
  EXPECT_EQ(log, "b0a0");
}

}  // namespace
}  // namespace Async
