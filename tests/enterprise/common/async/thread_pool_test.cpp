/*
 * Puts the parts of a service around one thread pool and checks what becomes of tasks, works,
 * deliveries and actions that succeed, throw, are cancelled, meet a shutdown or run out of memory.
 * The fixture owns the parts and shuts them down in a fixed order. Signals hold work back until
 * the test has reached a certain point, and the race tests repeat for kRounds rounds. Errors are
 * compared as chains of codes, the outermost first. Many tests wait for the system threads before
 * they count completions, so that a second completion would not be missed.
 */
#include "enterprise/common/async/service/detail/thread_pool.h"

#include <array>
#include <latch>
#include <set>
#include <stdexcept>
#include <string>

#include "core/common/scope_exit.h"
#include "doubles.h"
#include "enterprise/common/async/action_adaptor.h"
#include "enterprise/common/async/job_pool.h"
#include "enterprise/common/async/service/detail/completion_deliverer.h"
#include "enterprise/common/async/service/detail/events_dispatcher.h"
#include "enterprise/common/async/service/detail/execution_service.h"
#include "enterprise/common/async/service/detail/task_execution_job.h"
#include "enterprise/common/async/service/detail/work_task.h"
#include "enterprise/common/async/waiting_handler.h"
#include "support/allocations.h"
#include "support/trace_recorder.h"

namespace Async {
namespace {

using ::testing::Contains;

// Cancel does nothing, so a task that blocks must be released by its test or a shutdown would wait
// for it forever.
class FunctionTask final : public ThreadTask {
 public:
  explicit FunctionTask(std::function<void()> run) : run_(std::move(run)) {}
  void Run() override { run_(); }
  void Cancel() override {}

 private:
  const std::function<void()> run_;
};

// Executes until it is released or cancelled.
class BlockingWork final : public Work {
 public:
  // The result is kFailure even when Cancel did the releasing. A handler that gets kFailure alone
  // therefore shows that the work ran, not that it was dropped.
  Common::Error Execute() override {
    ++executions;
    started.Set();
    release.Wait();
    return MakeError(kFailure);
  }
  void Cancel() override {
    ++cancels;
    release.Set();
  }

  std::atomic<int> executions = 0, cancels = 0;
  Signal started, release;
};

class MaximumRecorder final : public ServiceObserver {
 public:
  void Notify(std::uint64_t) override {}
  void ConcurrencyChanged(std::uint64_t maximum) override {
    // Pool threads may report new maxima at the same time, and push_back needs them one by one.
    const std::lock_guard lock(mutex_);
    maxima.push_back(maximum);
  }

  std::vector<std::uint64_t> maxima;

 private:
  std::mutex mutex_;
};

// The parts of a service, around one pool.
class ThreadPoolTest : public testing::Test {
 protected:
  void TearDown() override {
    // Stops everything while all the members are still alive, and before the assertions are read,
    // so those traced during the shutdown count too.
    Stop();
    EXPECT_THAT(traces_.Assertions(), IsEmpty());
  }

  void Stop() {
    // A test may have stopped the parts itself, so the call from TearDown must then do nothing.
    if (std::exchange(stopped_, true)) return;
    // The users of the pool go before the pool: first the execution service, which hands it
    // actions, then the deliveries. The system threads come last, since they end only after the
    // pool has let go of its tasks.
    ShutDownAndWait(execution_);
    job_pool_.HardShutdown();
    ShutDownAndWait(pool_);
    system_pool_.WaitForThreads();
  }

  // The order of these members matters. Each part is built from parts declared above it, and C++
  // destroys members in reverse, so a part goes before those it was built from.
  Testing::TraceRecorder traces_;
  SystemThreadPool system_pool_;
  ValueAccessor accessor_;
  Detail::StackService stacks_;
  Detail::ServiceEventsDispatcher observers_;
  Detail::ThreadPool pool_{system_pool_, accessor_, stacks_, observers_};
  Detail::ExecutionService execution_{pool_};
  Handler delivery_outcome_;
  JobPool job_pool_{{}, "deliveries", &delivery_outcome_};
  Detail::CompletionDeliverer deliverer_{pool_, job_pool_, stacks_, accessor_};
  bool stopped_ = false;
};

TEST(SystemThreadPool, OutlivesItsThreads) {
  std::atomic<int> ended = 0;
  {
    SystemThreadPool pool;
    for (int i = 0; i < 8; ++i) {
      pool.Start(
          [](void* counter) -> std::uint32_t {
            // Counts when the thread ends, which is later than when the routine returns.
            thread_local const Common::ScopeExit count(
                [counter] { ++*static_cast<std::atomic<int>*>(counter); });
            return 0;
          },
          &ended);
    }
  }
  EXPECT_EQ(ended, 8);
}

TEST_F(ThreadPoolTest, TaskRunsInItsEnvironmentAndCompletesInTheSubmitters) {
  thread_value = 1;
  Signal submitted;
  Handler handler([] { EXPECT_EQ(thread_value, 1); });
  pool_.ExecuteInEnvironment(std::make_shared<FunctionTask>([&] {
                               EXPECT_EQ(thread_value, 2);
                               EXPECT_TRUE(stacks_.HasCurrentStack());
                               // The signal is set only after ExecuteInEnvironment has returned,
                               // so the test would hang if that call ran the task itself or waited
                               // for it.
                               submitted.Wait();
                             }),
                             ValueAccessor::Holding(2), handler);
  submitted.Set();
  EXPECT_THAT(handler.Wait(), IsEmpty());
  EXPECT_NE(handler.Thread(), std::this_thread::get_id());
}

TEST_F(ThreadPoolTest, TaskThatThrowsAnythingCompletesWithTheWorkErrorAndLeavesItsThreadClean) {
  const struct {
    std::function<void()> raise;
    Codes codes;
    std::u16string text;
  } cases[] = {
      {[] { throw MakeError(kFailure); },
       {0xF9000B, kFailure},
       u"ASYNC: Exception has occurred during work execution."},
      {[] { throw std::runtime_error("disk on fire"); },
       {0xF9000B},
       u"ASYNC: STD exception 'disk on fire' has occurred during work execution."},
      {[] { throw 42; },
       {0xF9000B},
       u"ASYNC: Unknown exception has occurred during work execution."},
  };
  for (const auto& c : cases) {
    Handler handler([&] {
      // The task ran with the value 2 and then threw. The handler must find that environment and
      // the current stack already removed from the thread, or the next user of the thread would
      // inherit them.
      EXPECT_FALSE(stacks_.HasCurrentStack());
      EXPECT_EQ(thread_value, 0);
    });
    const auto job = std::make_shared<Detail::TaskExecutionJob>(
        std::make_shared<FunctionTask>(c.raise), accessor_, ValueAccessor::Holding(2), handler,
        stacks_);
    job->Start(job, system_pool_);
    EXPECT_EQ(handler.Wait(), c.codes);
    EXPECT_EQ(handler.Result().Message(), c.text);
    // Location and trace level must be the same for all three cases, whatever was thrown.
    EXPECT_EQ(handler.Result().Head()->Location.line, 102U);
    EXPECT_EQ(handler.Result().Head()->GetNumberField("TraceLevel"), 1U);
  }
}

TEST_F(ThreadPoolTest, HandlerThatThrowsAnythingOnAPoolThreadIsTracedAndTheTaskStillEnds) {
  const struct {
    std::function<void()> raise;
    Codes codes;
    std::string text;
  } cases[] = {
      {[] { throw MakeError(kFailure); },
       {0xF90011, kFailure},
       "ASYNC: Exception has occurred while handling operation completion."},
      {[] { throw std::runtime_error("disk on fire"); },
       {0xF90011},
       "ASYNC: STD exception 'disk on fire' has occurred while handling operation completion."},
      {[] { throw 42; },
       {0xF90011},
       "ASYNC: Unknown exception has occurred while handling operation completion."},
  };
  std::vector<std::unique_ptr<Handler>> handlers;
  // The completions come on the pools' threads, neither inside Execute nor inside a shutdown.
  Signal submitted;
  std::latch completed(std::size(cases));
  for (const auto& c : cases) {
    handlers.push_back(std::make_unique<Handler>([&] {
      // Counts before it throws, as nothing after the throw would run. The latch therefore tells
      // that each handler was entered, not that its exception has been traced, which is why Stop
      // follows.
      completed.count_down();
      c.raise();
    }));
    pool_.Execute(std::make_shared<FunctionTask>([&] { submitted.Wait(); }), *handlers.back());
  }
  submitted.Set();
  completed.wait();
  // Returns once every task has been removed from the pool, and its thread has ended.
  Stop();
  std::vector<std::pair<Codes, std::string>> traced;
  for (const auto& entry : traces_.Entries()) traced.emplace_back(CodesOf(entry.error), entry.text);
  // Handlers run on different threads, so their entries may come in any order. Each pair is looked
  // up on its own.
  for (const auto& c : cases) EXPECT_THAT(traced, Contains(std::pair(c.codes, c.text)));
  // An exception from a handler must not make the task complete it a second time.
  for (const auto& handler : handlers) EXPECT_EQ(handler->Count(), 1);
}

TEST_F(ThreadPoolTest, JobCancelledBeforeItRanNeverRunsAndIsFreed) {
  Handler handler;
  auto job = std::make_shared<Detail::TaskExecutionJob>(
      std::make_shared<FunctionTask>([] { ADD_FAILURE(); }), accessor_, nullptr, handler, stacks_);
  job->Cancel();
  // Starting the cancelled job must still be harmless: the task would report a failure if it ran.
  job->Start(job, system_pool_);
  // Gives up the test's own reference. Once the threads have ended, the weak pointer is expired
  // only if neither the pool nor a thread still holds the job.
  const std::weak_ptr<Job> watch = std::exchange(job, nullptr);
  system_pool_.WaitForThreads();

  EXPECT_TRUE(watch.expired());
  ASSERT_THAT(handler.Wait(), ElementsAre(0xF90002));
  EXPECT_STREQ(handler.Result().Head()->Location.function, "CancelBeforeRun");
}

TEST_F(ThreadPoolTest, ShutdownCancelsRunningWorkAndRefusesMore) {
  BlockingWork running, late;
  Handler handler, refused;
  const auto job = Detail::SubmitWork(pool_, running, handler);
  // Without this wait the shutdown might come before Execute has begun, and the work would be
  // dropped instead of cancelled while running.
  running.started.Wait();
  Stop();
  job->Cancel();
  // The shutdown has cancelled the work already, so cancelling the finished job must not reach it
  // again.
  EXPECT_EQ(running.cancels, 1);
  EXPECT_THAT(handler.Wait(), ElementsAre(kFailure));

  Detail::SubmitWork(pool_, late, refused);
  // A pool that was shut down still completes the handler. The refusal 0xF90017 is wrapped in an
  // error that names the pool, and the work is never executed.
  EXPECT_THAT(refused.Wait(), ElementsAre(0xF90004, 0xF90017));
  EXPECT_EQ(refused.Result().Message(), u"Async::Detail::ThreadPool");
  EXPECT_EQ(late.executions, 0);
}

TEST_F(ThreadPoolTest, WorkCancelledAsItStartsEitherRunsOrReportsTheCancellation) {
  for (int round = 0; round < kRounds; ++round) {
    const auto work = std::make_shared<BlockingWork>();
    Handler handler;
    Detail::SubmitWork(pool_, work, handler)->Cancel();
    const Codes result = handler.Wait();
    // There are two fair outcomes. If Execute began, Cancel released it and its own kFailure
    // arrives; otherwise the handler gets the wrapped cancellation and Execute is never called.
    ASSERT_EQ(result, (work->executions ? Codes{kFailure} : Codes{0xF90004, 0xF90002}));
    system_pool_.WaitForThreads();
    ASSERT_EQ(handler.Count(), 1);
    // The pool shared ownership of the work, and with its threads ended just the reference of this
    // test may remain.
    ASSERT_EQ(work.use_count(), 1);
  }
}

TEST_F(ThreadPoolTest, ObserversHearOfEachNewMaximum) {
  const auto recorder = std::make_shared<MaximumRecorder>();
  const auto removed = std::make_shared<MaximumRecorder>();
  // One observer is added twice but removed once, and must hear nothing afterwards.
  for (const auto& observer : {removed, recorder, removed}) observers_.AddObserver(observer);
  observers_.RemoveObserver(removed.get());

  for (int wave = 0; wave < 2; ++wave) {
    std::array<BlockingWork, 3> works;
    std::array<Handler, 3> handlers;
    for (int i = 0; i < 3; ++i) {
      Detail::SubmitWork(pool_, works[i], handlers[i]);
      // Starting the works one after another makes the maximum climb by single steps. The second
      // wave reaches 3 again, which is no new maximum, so the recorder holds 1, 2, 3 and not the
      // same numbers twice.
      works[i].started.Wait();
    }
    for (BlockingWork& work : works) work.release.Set();
    for (Handler& handler : handlers) handler.Wait();
  }
  EXPECT_THAT(recorder->maxima, ElementsAre(1, 2, 3));
  EXPECT_THAT(removed->maxima, IsEmpty());
}

TEST_F(ThreadPoolTest, ObserversMayChangeWhileTasksRaiseTheMaximumAtOnce) {
  const auto recorder = std::make_shared<MaximumRecorder>();
  observers_.AddObserver(recorder);
  std::array<BlockingWork, 24> works;
  std::array<Handler, 24> handlers;
  const auto submit = [&](std::size_t first) {
    // The two submitters share the works by parity: one takes 0, 2, 4 up to 22, the other 1, 3, 5
    // up to 23.
    for (std::size_t i = first; i < works.size(); i += 2) {
      Detail::SubmitWork(pool_, works[i], handlers[i]);
    }
  };
  Race({[&] { submit(0); }, [&] { submit(1); },
        [&] {
          for (BlockingWork& work : works) {
            const auto visitor = std::make_shared<MaximumRecorder>();
            observers_.AddObserver(visitor);
            // No work is released before Stop, so when the last one has started all 24 are running
            // together and the maximum must have reached 24. Meanwhile observers come and go
            // during the notifications.
            work.started.Wait();
            observers_.RemoveObserver(visitor.get());
          }
        }});
  Stop();
  const std::set<std::uint64_t> distinct(recorder->maxima.begin(), recorder->maxima.end());
  // Each maximum may be told once only. Their order is left open, because notifications from
  // different threads can overtake each other.
  EXPECT_EQ(distinct.size(), recorder->maxima.size());
  EXPECT_EQ(*distinct.rbegin(), works.size());
}

TEST_F(ThreadPoolTest, DeliveryRunsOnAMarkedThreadAndClearsTheMarkWhenItThrows) {
  // Starts as true, so the false expected at the end must have been written by the outcome
  // handler, which runs after the throwing delivery.
  std::atomic<bool> marked_afterwards = true;
  Handler outcome([&] { marked_afterwards = stacks_.IsInDelivery(); });
  JobPool job_pool({}, "deliveries", &outcome);
  Signal submitted;
  Handler handler([&] {
    EXPECT_TRUE(stacks_.IsInDelivery());
    EXPECT_EQ(thread_value, 3);
    submitted.Wait();
    throw MakeError(kOtherFailure);
  });
  // The deliverer is a temporary that is gone after this statement, while the handler is still
  // blocked on the signal. A delivery under way therefore has to manage without its deliverer.
  Detail::CompletionDeliverer(pool_, job_pool, stacks_, accessor_)
      .Deliver(handler, MakeError(kFailure), ValueAccessor::Holding(3));
  submitted.Set();

  // Read from the inside, the handler's own error becomes the work error 0xF9000B, which is then
  // wrapped twice on its way to the outcome of the job pool.
  EXPECT_THAT(outcome.Wait(), ElementsAre(0xF90004, 0xF90004, 0xF9000B, kOtherFailure));
  job_pool.HardShutdown();
  EXPECT_FALSE(marked_afterwards);
  EXPECT_EQ(handler.Count(), 1);
  EXPECT_EQ(handler.Result().Code(), kFailure);
  EXPECT_NE(handler.Thread(), std::this_thread::get_id());
}

TEST_F(ThreadPoolTest, DeliveryIsNotLostToAShutdown) {
  Handler racing, late([] { EXPECT_EQ(thread_value, 3); });
  deliverer_.Deliver(racing, MakeError(kFailure), nullptr);
  Stop();
  // The pool now refuses tasks, yet a completion has to arrive. The handler still gets its own
  // result rather than the refusal, and in the environment given here.
  deliverer_.Deliver(late, MakeError(kFailure), ValueAccessor::Holding(3));
  for (Handler* handler : {&racing, &late}) {
    EXPECT_THAT(handler->Wait(), ElementsAre(kFailure));
    EXPECT_EQ(handler->Count(), 1);
  }
}

using ExecutionServiceTest = ThreadPoolTest;

TEST_F(ExecutionServiceTest, ExecutesOnTheCallingThreadUntilItIsShutDown) {
  InstantAction failing(MakeError(kFailure));
  ManualAction running;
  const auto handler = std::make_shared<Handler>();
  // The action ends within the call and there is no handler to tell, so no job is left to return.
  // The trace check at the end shows that its failure is not traced either.
  EXPECT_EQ(execution_.Execute(failing, nullptr), nullptr);
  EXPECT_NE(dynamic_cast<FunctionJob*>(execution_.Execute(running, handler).get()), nullptr);

  Stop();
  EXPECT_THAT(handler->Wait(), ElementsAre(0xF90004, 0xF90002));
  EXPECT_EQ(handler->Result().Message(), u"Async::JobRegistryBasedExecutionService");
  // After the shutdown the action is refused. No job comes back, but the same handler is completed
  // again, this time with the refusal in place of the cancellation.
  EXPECT_EQ(execution_.Execute(running, handler), nullptr);
  EXPECT_THAT(handler->Wait(), ElementsAre(0xF90004, 0xF90017));
  EXPECT_THAT(traces_.Entries(), IsEmpty());
}

TEST_F(ExecutionServiceTest, SchedulesOnAPoolThreadAndWrapsTheFailureOnce) {
  auto fail = [caller = std::this_thread::get_id()](ActionHandler& handler) {
    EXPECT_NE(std::this_thread::get_id(), caller);
    return CompleteSynchronously(handler, MakeError(kFailure));
  };
  Handler handler;
  execution_.Schedule(std::make_unique<ActionRefAdaptor<decltype(fail)>>(fail), handler);
  // Exactly one wrapper stands in front of the original failure, although it passes from the
  // action through the scheduled job.
  EXPECT_THAT(handler.Wait(), ElementsAre(0xF90004, kFailure));
  EXPECT_EQ(handler.Result().Message(), u"ASYNC: Lazy barrier action job.");
}

TEST_F(ExecutionServiceTest, ScheduledActionThatThrowsAnythingElseFailsAsAPerformThatThrew) {
  const struct {
    std::function<void()> raise;
    Codes codes;
    std::u16string text;
  } cases[] = {
      {[] { throw std::runtime_error("disk on fire"); },
       {0xF90004, 0xF90007},
       u"ASYNC: STD exception 'disk on fire' has occurred during operation 'Perform'."},
      {[] { throw 42; },
       {0xF90004, 0xF90008},
       u"ASYNC: Unknown exception has occurred during operation 'Perform'."},
  };
  for (const auto& c : cases) {
    // The return type is spelled out because it would otherwise be deduced from nullptr, which is
    // not the job pointer that an action has to return.
    auto raise = [&](ActionHandler&) -> std::shared_ptr<Job> {
      c.raise();
      return nullptr;
    };
    Handler handler;
    execution_.Schedule(std::make_unique<ActionRefAdaptor<decltype(raise)>>(raise), handler);
    EXPECT_EQ(handler.Wait(), c.codes);
    EXPECT_EQ(handler.Result().SubError().Message(), c.text);
    system_pool_.WaitForThreads();
    EXPECT_EQ(handler.Count(), 1);
  }
}

TEST_F(ExecutionServiceTest, DetachedActionCanBeCancelledAtAnyMoment) {
  for (int round = 0; round < kRounds; ++round) {
    const auto action = std::make_shared<ManualAction>();
    Handler handler;
    const auto job = execution_.Detach(action)->Perform(handler);
    // In every third round the cancellation meets an action that is surely running. In the others
    // it may also come before the action starts.
    if (round % 3 == 0) action->started.Wait();
    job->Cancel();
    ASSERT_THAT(handler.Wait(), ElementsAre(0xF90002));
    system_pool_.WaitForThreads();
    ASSERT_EQ(handler.Count(), 1);
    // A performed action is cancelled once and one that never started is not cancelled at all, so
    // the counts are 1 and 1 or 0 and 0.
    ASSERT_EQ(action->cancels, action->performs);
  }
}

TEST_F(ExecutionServiceTest, ActionThatThePoolRefusesIsNeverPerformed) {
  Stop();
  const auto action = std::make_shared<ManualAction>();
  Handler handler;
  const auto detached = execution_.Detach(action);
  detached->Perform(handler);
  EXPECT_THAT(handler.Wait(), ElementsAre(0xF90004, 0xF90004, 0xF90017));
  EXPECT_EQ(action->performs, 0);
  // The detached action was used up by the first Perform, even though the pool refused it. A
  // second one throws instead of completing the handler.
  EXPECT_THROW(detached->Perform(handler), Common::Error);
}

TEST_F(ExecutionServiceTest, ScheduleWithoutMemoryEitherThrowsOrCompletes) {
  bool saw_no_thread = false;
  // Each round lets one more allocation succeed before one fails: round 0 fails the first, round 5
  // the sixth. The loop ends when Perform needs no more allocations than were granted, so that
  // each of them has failed once.
  for (std::size_t successes = 0;; ++successes) {
    const auto action = std::make_shared<ManualAction>();
    const auto detached = execution_.Detach(action);
    Handler handler;
    std::shared_ptr<Job> job;
    // Stays true when Perform throws, as the assignment below is then skipped and the search has
    // to go on.
    bool failed = true;
    try {
      const Testing::AllocationWatch watch(successes, 1);
      job = detached->Perform(handler);
      failed = watch.Count() > successes;
    } catch (const std::bad_alloc&) {
    }
    // A ManualAction does not end by itself, so a job that was obtained has to be cancelled to get
    // its completion.
    if (job) job->Cancel();
    system_pool_.WaitForThreads();
    // The caller hears of the failure in one way only: a job and one completion, or an exception
    // and none.
    ASSERT_EQ(handler.Count(), job ? 1 : 0) << successes;
    // In some round the failure must hit the creation of the thread, which is reported through the
    // handler and not thrown.
    saw_no_thread |= handler.Result().Contains(Common::Errors::ThreadCreation);
    if (!failed) break;
  }
  EXPECT_TRUE(saw_no_thread);
}

}  // namespace
}  // namespace Async
