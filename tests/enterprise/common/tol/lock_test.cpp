/*
 * Runs commands that declare locks and checks which are asked for, in what order, and that none
 * stays held after success, failure, cancellation or lack of memory. ObservedLocks stands between
 * the command and the real lock manager and reports each step to an observer, which notes it,
 * throws, or wakes the cancelling thread. Rival takes a resource outside any command, to make a
 * run wait or to find out whether a resource is free. The tests about races and memory use the
 * real manager directly.
 */
#include <latch>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "support/allocations.h"

namespace Tol::Test {
namespace {

using testing::ElementsAre;

// The agent's lock manager, with every call reported to `observer` first. That may throw instead.
class ObservedLocks final : public Locking::LockManager, public Common::DynamicCasterImpl {
 public:
  ObservedLocks() { Register<Locking::LockManager>(this); }

  std::shared_ptr<Locking::Lock> CreateLock(Common::String resource) override {
    return std::make_shared<Lock>(*this, real.CreateLock(std::move(resource)));
  }

  Host::LockManager real;
  // Must be set before a lock is used, as Report calls it without a check. The fixture's
  // constructor does so.
  std::function<void(const std::string& call)> observer;

 private:
  // Every side of one lock, between the command and the real one.
  class Lock final : public Locking::Lock,
                     public Locking::Acquisition,
                     public Locking::Acquirer,
                     public Locking::HeldLock,
                     public std::enable_shared_from_this<Lock> {
   public:
    // Keeps a reference to the manager, which therefore has to outlive its locks.
    Lock(ObservedLocks& owner, std::shared_ptr<Locking::Lock> lock)
        : owner_(owner), lock_(std::move(lock)) {}

    Common::String GetResource() const override { return lock_->GetResource(); }
    // The value goes into the report and no further.
    void SetParameter(Common::String value) override { Report("set " + Common::ToUtf8(value)); }
    void Reserved3() override {}
    void Reserved4() override {}

    std::shared_ptr<Acquisition> Acquire(std::shared_ptr<Acquirer> acquirer) override {
      // Stored before the real lock is asked, because a free resource is granted inside that call
      // and OnAcquired then needs the acquirer.
      acquirer_ = std::move(acquirer);
      acquisition_ = lock_->Acquire(shared_from_this());
      // Reported after the request, so an observer that throws here does so when a free lock has
      // already been granted.
      Report("acquire");
      return shared_from_this();
    }
    void Cancel() override {
      // Reported before the request is withdrawn, which gives an observer the chance to let the
      // lock be granted first.
      Report("cancel");
      acquisition_->Cancel();
    }

    void OnAcquired(std::shared_ptr<HeldLock>& held) override {
      held_ = held;
      // Passes on itself in place of the real held lock, so that the name and the release come
      // through here and are reported.
      std::shared_ptr<HeldLock> self = shared_from_this();
      acquirer_->OnAcquired(self);
    }
    void OnError(const Common::String& resource, const Common::Error& cause) override {
      acquirer_->OnError(resource, cause);
    }

    Common::String GetName() const override {
      Report("name");
      return held_->GetName();
    }
    void Release() override {
      // An observer that throws here keeps the real lock from being released.
      Report("release");
      held_->Release();
    }

   private:
    void Report(const std::string& call) const {
      // A report is the step followed by the resource, such as "acquire A", or "set 1 B" for the
      // parameter 1.
      owner_.observer(call + " " + Common::ToUtf8(GetResource()));
    }

    ObservedLocks& owner_;
    const std::shared_ptr<Locking::Lock> lock_;
    std::shared_ptr<Acquirer> acquirer_;
    std::shared_ptr<Acquisition> acquisition_;
    std::shared_ptr<HeldLock> held_;
  };
};

// Holds a resource as someone else would, if it is free.
class Rival {
 public:
  Rival(Locking::LockManager& manager, const char16_t* resource) {
    // A free resource is granted within Acquire, and the cancellation does not take it back. If it
    // is taken, the cancellation withdraws the request, so the rival does not stay in the queue.
    manager.CreateLock(resource)->Acquire(taker_)->Cancel();
  }
  ~Rival() { Release(); }

  // Tells whether the resource was granted, and stays true after Release.
  bool Holds() const { return taker_->held != nullptr; }
  void Release() {
    if (Holds()) taker_->held->Release();
  }

 private:
  struct Taker : Locking::Acquirer {
    void OnAcquired(std::shared_ptr<Locking::HeldLock>& granted) override { held.swap(granted); }
    void OnError(const Common::String&, const Common::Error&) override {}
    std::shared_ptr<Locking::HeldLock> held;
  };

  const std::shared_ptr<Taker> taker_ = std::make_shared<Taker>();
};

std::function<void(LockList&)> Declare(const std::vector<Common::String>& resources) {
  // Copies the names, since the returned function outlives the vector passed in.
  return [resources](LockList& list) {
    for (const Common::String& resource : resources) list.AddLock({resource, u"x"});
  };
}

class Locks : public CommandTest {
 protected:
  Locks() {
    agent_.Components().Set(527, &locks_);
    locks_.observer = [this](const std::string& call) {
      // Parameters and names are left out to keep the expected lists short. The note comes before
      // the throw and the wake-up, so the awaited call is listed ahead of what the canceller
      // causes.
      if (!call.starts_with("set") && !call.starts_with("name")) Note(call);
      if (call == failing_call_) throw MakeError(7);
      if (call == awaited_call_) awaited_.count_down();
    };
  }

  void Note(const std::string& call) {
    // A cancellation is reported on the cancelling thread while the run may be noting calls on its
    // own.
    const std::lock_guard lock(mutex_);
    calls_.push_back(call);
  }

  // The temporary rival gives the resource back at the end of the statement, so asking changes
  // nothing.
  bool IsFree(const char16_t* resource) { return Rival(locks_.real, resource).Holds(); }

  // Runs the command, and cancels it from another thread once it has made `call`.
  Common::Error RunAndCancelAfter(const char* call) {
    awaited_call_ = call;
    // Joined on return, after the run has ended. If the awaited call is not made, the wait and so
    // the join do not end. The latch counts down from one, so this serves one run in a test.
    const std::jthread canceller([this] {
      awaited_.wait();
      activity_.Cancel();
    });
    return command_.Run(activity_);
  }

  ObservedLocks locks_;
  std::vector<std::string> calls_;
  std::string failing_call_;

 private:
  std::mutex mutex_;
  std::string awaited_call_;
  std::latch awaited_{1};
};

TEST_F(Locks, AreTakenOnceInOrderOfResourceAndReleasedLastFirst) {
  // Replaces the fixture's observer in order to note the parameters and names too.
  locks_.observer = [&](const std::string& call) { Note(call); };
  command_.locks = [](LockList& list) {
    list.AddLock({u"B", u"1"});
    list.AddLock({u"A", u"2"});
    // The second declaration of B sets its parameter again but adds no second lock: the list has
    // "set 1 B" and "set 3 B" but one "acquire B".
    list.AddLock({u"B", u"3"});
  };
  command_.logic = [&] {
    Note("logic");
    return nullptr;
  };

  EXPECT_FALSE(command_.Run(activity_));

  EXPECT_THAT(calls_, ElementsAre("set 1 B", "set 2 A", "set 3 B", "acquire A", "acquire B",
                                  "logic", "name B", "release B", "name A", "release A"));
}

TEST_F(Locks, DeclaredInOppositeOrdersExcludeAndNeverDeadlock) {
  constexpr int kRuns = 300;
  // Without the observer the mutex in Note does not order the two threads, and the locks alone do.
  agent_.Components().Set(527, &locks_.real);
  int inside = 0;  // Guarded by nothing but the locks.
  std::latch start(2);
  const auto work = [&](const std::vector<Common::String>& resources) {
    Scripted command;
    command.locks = Declare(resources);
    command.logic = [&] {
      const int seen = inside;
      // Widens the gap between reading and writing. If two runs overlapped here, one increment
      // would be lost and the sum would fall short of 2 * 300 = 600.
      std::this_thread::yield();
      inside = seen + 1;
      return nullptr;
    };
    start.arrive_and_wait();
    for (int i = 0; i < kRuns; ++i) {
      Host::Activity activity(&agent_.Components());
      EXPECT_FALSE(command.Run(activity));
    }
  };

  std::thread other([&] { work({u"A", u"B", u"C"}); });
  work({u"C", u"B", u"A"});
  other.join();

  EXPECT_EQ(inside, 2 * kRuns);
}

TEST_F(Locks, CancellingAWaitingRunEndsItAndReleasesWhatItHeld) {
  // C is third in the order of resources, so the run holds A and B when it starts to wait, and D
  // is not asked for.
  const Rival rival(locks_.real, u"C");
  command_.locks = Declare({u"D", u"C", u"B", u"A"});

  const Common::Error result = RunAndCancelAfter("acquire C");

  EXPECT_THAT(CodesOf(result), ElementsAre(0x135005E, 0x1350040, 0xF90002));
  EXPECT_EQ(result.SubError().Message(), u"Failed to obtain the lock on resource 'C'.");
  EXPECT_THAT(calls_, ElementsAre("acquire A", "acquire B", "acquire C", "cancel C", "release B",
                                  "release A"));
  EXPECT_EQ(command_.executions, 0);
}

TEST_F(Locks, ARunCancelledBeforehandAsksForNone) {
  command_.locks = Declare({u"A"});
  activity_.Cancel();
  EXPECT_THAT(CodesOf(command_.Run(activity_)), ElementsAre(0x135005E, 0xF90002));
  EXPECT_THAT(calls_, testing::IsEmpty());
}

TEST_F(Locks, OneGrantedAtTheMomentOfCancellationIsReleased) {
  Rival rival(locks_.real, u"A");
  // The capture copies the present observer before the assignment replaces it. Calling
  // locks_.observer inside would be a call to itself.
  locks_.observer = [&, observe = locks_.observer](const std::string& call) {
    observe(call);
    // The rival lets go before the real request is withdrawn, so A is granted and the withdrawal
    // comes too late. The run must give A back and not go on to B.
    if (call == "cancel A") rival.Release();
  };
  command_.locks = Declare({u"A", u"B"});

  // There is no 0x1350040 in the chain here, because no lock was refused.
  EXPECT_THAT(CodesOf(RunAndCancelAfter("acquire A")), ElementsAre(0x135005E, 0xF90002));
  EXPECT_THAT(calls_, ElementsAre("acquire A", "cancel A", "release A"));
}

TEST_F(Locks, NoneIsLostHoweverGrantAndCancellationRace) {
  agent_.Components().Set(527, &locks_.real);
  for (int round = 0; round < 300; ++round) {
    Rival rival(locks_.real, u"B");
    Host::Activity activity(&agent_.Components());
    std::latch start(3);
    Scripted command;
    command.locks = [&](LockList& list) {
      Declare({u"A", u"B"})(list);
      // The run waits here for both other threads, when it has begun but not yet asked for a lock,
      // so that grant and cancellation fall close together.
      start.arrive_and_wait();
    };
    // Declared after the rival and the activity, so both threads are joined before the objects
    // that they use are destroyed.
    const std::jthread canceller([&] {
      start.arrive_and_wait();
      activity.Cancel();
    });
    const std::jthread releaser([&] {
      start.arrive_and_wait();
      rival.Release();
    });

    const Common::Error result = command.Run(activity);

    // Either side may win the race: the logic ran and the run succeeded, or it did not run and the
    // result is the cancellation.
    ASSERT_EQ(result.Code(), command.executions ? 0 : 0x135005EU);
    ASSERT_TRUE(IsFree(u"A"));
  }
  // Checked after the loop, because within a round the rival may still hold B.
  EXPECT_TRUE(IsFree(u"B"));
}

TEST_F(Locks, AFailureReleasesEvenTheLockThatWasGrantedJustBeforeIt) {
  // The observer throws when B is already granted, so B must be released although its Acquire
  // failed. C is not asked for.
  failing_call_ = "acquire B";
  command_.locks = Declare({u"A", u"B", u"C"});

  EXPECT_THAT(CodesOf(command_.Run(activity_)), ElementsAre(0x1350016, 0xF90006, 7));
  EXPECT_THAT(calls_, ElementsAre("acquire A", "acquire B", "release B", "release A"));
}

TEST_F(Locks, AFailedReleaseIsTracedAndTheOthersStillGo) {
  locks_.observer = [](const std::string& call) {
    // C fails at its release and B at its name. B is still released, and its trace has an empty
    // name. C is not checked below, since the throw comes before the real release.
    if (call == "release C" || call == "name B") throw MakeError(7);
  };
  command_.locks = Declare({u"A", u"B", u"C"});

  EXPECT_FALSE(command_.Run(activity_));

  EXPECT_TRUE(IsFree(u"A"));
  EXPECT_TRUE(IsFree(u"B"));
  const auto entries = traces_.Entries();
  ASSERT_EQ(entries.size(), 2U);
  EXPECT_EQ(entries[0].level, 1U);
  EXPECT_THAT(CodesOf(entries[0].error), ElementsAre(0x1350047, 7));
  EXPECT_EQ(entries[0].text, "Failed to release lock on resource 'C'.");
  EXPECT_EQ(entries[1].text, "Failed to release lock on resource ''.");
}

TEST_F(Locks, ABatchWhoseDeclarationThrowsLeavesTheCancelHandlers) {
  command_.locks = [](LockList&) { throw MakeError(7); };
  EXPECT_THAT(CodesOf(command_.Run(activity_)), ElementsAre(0x1350016, 7));

  // A batch left behind would be reached, after its death, before the command's own handler.
  command_.locks = Declare({});
  activity_.Cancel();
  EXPECT_THAT(CodesOf(command_.Run(activity_)), ElementsAre(0x135005E));
}

TEST_F(Locks, NoneStaysHeldWhenMemoryRunsOut) {
  agent_.Components().Set(527, &locks_.real);
  const Common::String resources[] = {u"the first resource", u"the second resource"};
  command_.locks = Declare({resources[0], resources[1]});
  // Each round allows one more allocation than the last, so that every allocation of a run gets
  // its turn to fail. If a run needs n of them, the loop ends at the round that allows n.
  for (std::size_t successes = 0;; ++successes) {
    std::size_t allocations = 0;
    {
      // Lives in its own block, so that the checks of the resources below can allocate freely.
      const Testing::AllocationWatch watch(successes);
      try {
        command_.Run(activity_);
      } catch (const std::bad_alloc&) {
      }
      allocations = watch.Count();
    }
    for (const Common::String& resource : resources)
      ASSERT_TRUE(IsFree(resource.c_str())) << successes;
    if (allocations <= successes) break;
  }
  // Shows that the rounds got as far as the logic and did not all stop earlier.
  EXPECT_GT(command_.executions, 0);
}

}  // namespace
}  // namespace Tol::Test
