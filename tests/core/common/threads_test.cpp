#include <gmock/gmock.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <latch>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/common/event.h"
#include "core/common/guid.h"
#include "core/common/messages.h"
#include "core/common/mutex.h"
#include "core/common/pool_thread.h"
#include "core/common/recursive_semaphore_lock.h"
#include "core/common/scope_exit.h"
#include "core/common/thread.h"
#include "core/common/timeout.h"
#include "core/common/tls.h"
#include "core/common/trace.h"
#include "host/libraries/controls.h"
#include "support/allocations.h"
#include "support/errors.h"
#include "support/trace_recorder.h"

namespace {
thread_local int spurious_wakes = 0;
}  // namespace

// The program is linked with --wrap, since nothing makes the system wake a waiter without cause.
extern "C" int __real_pthread_cond_timedwait(pthread_cond_t*, pthread_mutex_t*, const timespec*);
extern "C" int __wrap_pthread_cond_timedwait(pthread_cond_t* condition, pthread_mutex_t* mutex,
                                             const timespec* deadline) {
  if (spurious_wakes == 0) return __real_pthread_cond_timedwait(condition, mutex, deadline);
  --spurious_wakes;
  return 0;
}

namespace Common {
namespace {

using testing::ElementsAre;

// The routine whose argument is the address of a callable.
template <class Body>
ThreadRoutine RoutineOf(Body&) {
  return [](void* body) -> std::uint32_t {
    (*static_cast<Body*>(body))();
    return 42;
  };
}

template <class Lock>
int CountUnderContention() {
  Lock lock;
  int count = 0;
  {
    std::vector<std::jthread> threads(4);
    for (auto& thread : threads) {
      thread = std::jthread([&] {
        for (int i = 0; i < 5000; ++i) {
          const std::lock_guard outer(lock);
          { const std::lock_guard inner(lock); }
          ++count;
        }
      });
    }
  }
  return count;
}

TEST(Locks, ExcludeOtherThreadsUntilTheOutermostUnlock) {
  EXPECT_EQ(CountUnderContention<Mutex>(), 20000);
  EXPECT_EQ(CountUnderContention<RecursiveSemaphoreLock>(), 20000);
}

// It is the thread sanitizer that judges this one.
TEST(ProcessState, MayChangeWhileOtherThreadsUseIt) {
  const Testing::TraceRecorder traces(/*unfiltered=*/false);
  std::latch start(4);
  std::vector<std::jthread> threads(4);
  for (auto& thread : threads) {
    thread = std::jthread([&] {
      start.arrive_and_wait();
      for (int i = 0; i < 50; ++i) {
        Guid guid;
        EXPECT_TRUE(GenerateGuid(guid));
        const Error error(1, Messages::DiskFull, {});
        TraceError(TraceLevel::Diagnostic, error);
        SetTraceLevel(TraceLevel::Information);
        Host::SetLanguage("en");
        EXPECT_EQ(error.Message(), u"The disk is full.");
      }
    });
  }
}

TEST(Event, StaysSetOnlyWhenItIsResetManually) {
  Event manual(Event::kManualReset, true);
  EXPECT_TRUE(manual.Wait() && manual.Wait(0));
  manual.Reset();
  EXPECT_FALSE(manual.Wait(0));

  Event automatic(Event::kAutoReset);
  automatic.Set();
  automatic.Set();
  EXPECT_TRUE(automatic.Wait(0));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(automatic.Wait(20));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(19));
}

TEST(Event, AnAutomaticOneWakesOneWaiterForEachSet) {
  Event event(Event::kAutoReset);
  Event woke(Event::kAutoReset);
  std::atomic<int> woken = 0;
  std::vector<std::jthread> waiters(3);
  for (auto& waiter : waiters) {
    waiter = std::jthread([&] {
      event.Wait();
      ++woken;
      woke.Set();
    });
  }
  for (int expected = 1; expected <= 3; ++expected) {
    EXPECT_FALSE(woke.Wait(10));
    event.Set();
    woke.Wait();
    EXPECT_EQ(woken, expected);
  }
}

TEST(Tls, EachThreadHasItsOwnValueWhichEndsWithIt) {
  const Tls::Key key = Tls::Alloc([](void* value) { ++*static_cast<int*>(value); });
  int destroyed = 0;
  std::thread([&] { Tls::SetValue(key, &destroyed); }).join();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(Tls::GetValue(key), nullptr);
  EXPECT_TRUE(Tls::Free(key));
}

TEST(Thread, RunsWithSignalsBlockedAndReportsItsEnd) {
  Event proceed(Event::kManualReset);
  sigset_t mask;
  auto body = [&] {
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    proceed.Wait();
  };
  Thread thread(RoutineOf(body), &body);
  EXPECT_FALSE(thread.Wait(10));
  EXPECT_EQ(thread.GetExitCode(), ~0U);
  thread.SetPriority(ThreadPriority::Highest);
  EXPECT_EQ(thread.GetPriority(), ThreadPriority::Lowest);  // Time-sharing has a single level.

  proceed.Set();
  EXPECT_TRUE(thread.Wait(kInfinite));
  thread.Wait();
  EXPECT_EQ(thread.GetExitCode(), 42U);
  EXPECT_EQ(thread.GetId(), 0U);
  EXPECT_TRUE(sigismember(&mask, SIGTERM));
}

TEST(Thread, ATimedWaitIsNotEndedByASpuriousWake) {
  Event proceed(Event::kManualReset);
  auto body = [&] { proceed.Wait(10'000); };
  Thread thread(RoutineOf(body), &body);
  spurious_wakes = 1;
  EXPECT_FALSE(thread.Wait(20));
  EXPECT_EQ(std::exchange(spurious_wakes, 0), 0);
  proceed.Set();
  thread.Wait();
}

TEST(Thread, HasFourPrioritiesUnderARealTimePolicy) {
  Event proceed(Event::kManualReset);
  auto body = [&] { proceed.Wait(); };
  Thread thread(RoutineOf(body), &body);
  const ScopeExit finish([&] {
    proceed.Set();
    thread.Wait();
  });
  const sched_param lowest{1};
  if (pthread_setschedparam(thread.GetId(), SCHED_RR, &lowest) != 0) {
    GTEST_SKIP() << "this process may not use a real-time policy";
  }
  using enum ThreadPriority;
  for (const ThreadPriority priority : {Highest, BelowNormal, Normal, Lowest}) {
    thread.SetPriority(priority);
    EXPECT_EQ(thread.GetPriority(), priority);
  }
}

TEST(Thread, CanBeTerminatedByAnotherThreadOrItself) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers lose track of a stack that is unwound by force";
#endif
  auto idle = [] { pause(); };
  Thread other(RoutineOf(idle), &idle);
  other.Terminate();
  EXPECT_TRUE(other.Wait(0));
  EXPECT_EQ(other.GetExitCode(), ~0U);

  std::promise<Thread*> self;
  auto end_itself = [known = self.get_future()]() mutable { known.get()->Terminate(); };
  Thread own(RoutineOf(end_itself), &end_itself);
  self.set_value(&own);
  EXPECT_TRUE(own.Wait(kInfinite));
  EXPECT_EQ(own.GetExitCode(), ~0U);
}

TEST(Thread, OneThatWasNotWaitedForAsserts) {
  const Testing::TraceRecorder traces;
  {
    const Thread thread([](void*) { return 0U; }, nullptr);
  }
  EXPECT_THAT(traces.Assertions(),
              ElementsAre("!Data->Handle && \"Wait() not called for destroying thread.\""));
}

TEST(PoolThread, ForwardsToThePoolAndThrowsWhatItReports) {
  const Testing::TraceRecorder traces;
  std::promise<ThreadAccessor*> self;
  ThreadId id = 0;
  Error self_wait;
  auto body = [&, known = self.get_future()]() mutable {
    id = pthread_self();
    self_wait = Testing::ErrorOf([&] { known.get()->Wait(); });
  };
  const auto thread = CreateImpersonatedThread(RoutineOf(body), &body, ThreadPriority::Highest);
  thread->Terminate();
  EXPECT_FALSE(thread->Wait(1));
  self.set_value(thread.get());
  thread->Wait();

  EXPECT_EQ(thread->GetId(), id);
  EXPECT_EQ(thread->GetExitCode(), 42U);
  EXPECT_EQ(thread->GetPriority(), ThreadPriority::Highest);
  EXPECT_EQ(self_wait.Message(), u"A thread cannot wait for itself.");
  EXPECT_THAT(traces.Assertions(), ElementsAre("!\"not supported for a pool thread\""));
}

TEST(PoolThread, AFailureToStartIsThrown) {
  const Error error = Testing::ErrorOf([] {
    const Testing::AllocationWatch pool_has_no_memory(1, 1);
    CreateThread([](void*) { return 0U; }, nullptr, ThreadPriority::Normal);
  });
  ASSERT_EQ(error.Code(), 7U);
  EXPECT_STREQ(error.Head()->Location.function, "CreateThread");
}

TEST(Timeout, FiresInOrderOfDeadlineUnlessCancelled) {
  Event release(Event::kManualReset);
  Event done(Event::kManualReset);
  std::vector<int> fired;
  auto hold = [&] { release.Wait(); };
  auto first = [&] { fired.push_back(1); };
  auto last = [&] {
    fired.push_back(2);
    done.Set();
  };
  const Timeout holding_the_monitor(RoutineOf(hold), &hold, 0, false);
  const Timeout never(RoutineOf(first), &first, kInfinite, false);
  const Timeout early(RoutineOf(first), &first, 2, false);
  Timeout cancelled(RoutineOf(first), &first, 3, false);
  const Timeout late(RoutineOf(last), &last, 20, false);
  cancelled.Cancel();
  cancelled.Cancel();
  release.Set();
  done.Wait();
  EXPECT_THAT(fired, ElementsAre(1, 2));
}

TEST(Timeout, ACallbackThatThrowsAnythingIsTracedAndTheOthersStillFire) {
  using testing::UnorderedElementsAre;
  for (const bool own_thread : {false, true}) {
    SCOPED_TRACE(own_thread);
    const Testing::TraceRecorder traces;
    Event done(Event::kManualReset);
    std::latch thrown(3);  // A timeout destroyed before its callback started stays silent.
    auto by_error = [&] {
      thrown.count_down();
      throw Error(0x7001, u"broken", {});
    };
    auto by_std = [&] {
      thrown.count_down();
      throw std::runtime_error("disk on fire");
    };
    auto by_other = [&] {
      thrown.count_down();
      throw 42;
    };
    auto last = [&] { done.Set(); };
    {
      const Timeout first(RoutineOf(by_error), &by_error, 0, own_thread);
      const Timeout second(RoutineOf(by_std), &by_std, 0, own_thread);
      const Timeout third(RoutineOf(by_other), &by_other, 0, own_thread);
      const Timeout fourth(RoutineOf(last), &last, 2, own_thread);
      EXPECT_TRUE(done.Wait(60'000));
      thrown.wait();
    }
    std::vector<std::string> texts;
    for (const auto& entry : traces.Entries()) texts.push_back(entry.text);
    EXPECT_THAT(texts,
                UnorderedElementsAre(
                    "broken", "STD exception 'disk on fire' has occurred in a timeout callback.",
                    "Unknown exception has occurred in a timeout callback."));
  }
}

TEST(Timeout, ACallbackOnItsOwnThreadDoesNotDelayTheOthers) {
  Event other_fired(Event::kManualReset);
  auto slow = [&] { other_fired.Wait(); };
  auto quick = [&] { other_fired.Set(); };
  const Timeout first(RoutineOf(slow), &slow, 0, true);
  const Timeout second(RoutineOf(quick), &quick, 2, false);
  other_fired.Wait();
}

TEST(Timeout, NoCallbackRunsOnceItIsCancelledOrDestroyed) {
  std::vector<std::jthread> threads(4);
  for (auto& thread : threads) {
    thread = std::jthread([] {
      for (int round = 0; round < 200; ++round) {
        int calls = 0;  // Unguarded: the sanitizers see a late callback.
        auto count = [&] { ++calls; };
        std::optional<Timeout> timeout(std::in_place, RoutineOf(count), &count, 0, round % 2);
        for (int i = 0; i < round % 8; ++i) std::this_thread::yield();
        if (round % 3) {
          timeout.reset();
        } else {
          std::thread([&] { timeout->Cancel(); }).join();
        }
        EXPECT_LE(calls, 1);
      }
    });
  }
}

TEST(Timeout, CancellingAndDestroyingWaitForARunningCallback) {
  for (const bool destroy : {false, true}) {
    Event entered(Event::kManualReset);
    Event returned(Event::kManualReset);
    bool returned_early = true;
    auto linger = [&] {
      entered.Set();
      returned_early = returned.Wait(20);
    };
    std::optional<Timeout> timeout(std::in_place, RoutineOf(linger), &linger, 0, true);
    entered.Wait();
    destroy ? timeout.reset() : timeout->Cancel();
    returned.Set();
    EXPECT_FALSE(returned_early);
  }
}

TEST(Timeout, MayBeCancelledAndDestroyedByItsOwnCallback) {
  // Keeps the monitor, so that this thread is the one that waits for it in the end.
  const Timeout keeper([](void*) { return 0U; }, nullptr, kInfinite, false);
  for (const bool own_thread : {false, true}) {
    Event stored(Event::kManualReset);
    Event done(Event::kManualReset);
    std::unique_ptr<Timeout> timeout;
    auto destroy = [&] {
      stored.Wait();
      timeout->Cancel();
      timeout.reset();
      done.Set();
    };
    timeout = std::make_unique<Timeout>(RoutineOf(destroy), &destroy, 0, own_thread);
    stored.Set();
    done.Wait();
  }
}

TEST(Timeout, TheMonitorEndsAlsoWhenTheLastTimeoutIsDestroyedByItsCallback) {
  std::atomic<bool> ended = false;
  const Tls::Key key =
      Tls::Alloc([](void* flag) { *static_cast<std::atomic<bool>*>(flag) = true; });
  Event marked(Event::kManualReset);
  Event alone(Event::kManualReset);
  Event done(Event::kManualReset);
  std::optional<Timeout> last;
  auto mark_monitor = [&] {
    Tls::SetValue(key, &ended);
    marked.Set();
  };
  auto destroy = [&] {
    alone.Wait();
    last.reset();
    EXPECT_TRUE(ended);
    done.Set();
  };
  {
    const Timeout first(RoutineOf(mark_monitor), &mark_monitor, 0, false);
    last.emplace(RoutineOf(destroy), &destroy, 0, true);
    marked.Wait();
  }
  alone.Set();
  done.Wait();
  Tls::Free(key);
}

TEST(Timeout, TheMonitorEndsWithTheLastTimeoutAndComesBackForTheNext) {
  std::atomic<int> ended = 0;
  const Tls::Key key = Tls::Alloc([](void* count) { ++*static_cast<std::atomic<int>*>(count); });
  for (int round = 0; round < 2; ++round) {
    Event fired(Event::kManualReset);
    auto mark_thread = [&] {
      Tls::SetValue(key, &ended);
      fired.Set();
    };
    {
      const Timeout timeout(RoutineOf(mark_thread), &mark_thread, 0, false);
      fired.Wait();
      EXPECT_EQ(ended, round);
    }
    EXPECT_EQ(ended, round + 1);
  }
  Tls::Free(key);
}

}  // namespace
}  // namespace Common
