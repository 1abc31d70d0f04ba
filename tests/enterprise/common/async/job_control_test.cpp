/*
 * Exercises JobControl and CancellationControl, first step by step on one thread and then with
 * threads that race. The scripted tests put a Scenario through Check, where a Player drives one
 * control and writes down its state after each step, also from inside the action and inside the
 * job's Cancel. Check then compares those states, the one result that the handler got and the
 * assertions that were traced. The later tests drive a control directly with actions that complete
 * at once or on demand, and the races run for many rounds and accept just the outcomes that some
 * order of the calls can give.
 */
#include "enterprise/common/async/job_control.h"

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "doubles.h"
#include "enterprise/common/async/action_adaptor.h"
#include "enterprise/common/async/cancellation_control.h"
#include "support/allocations.h"
#include "support/trace_recorder.h"

namespace Async {
namespace {

using ::testing::HasSubstr;

// Plays a script against one control, and notes its state after every step. The steps are:
//   p  Perform    c  Cancel    t  throw an error    n  return no job
//   s, f, x  Completed with success, a failure, a cancellation
class Player {
 public:
  Player(std::string_view in_perform, std::string_view in_job_cancel)
      : in_perform_(in_perform), in_job_cancel_(in_job_cancel) {}

  // Play is entered again from the action and from the job's Cancel, so the digits of an inner
  // script come before the digit of the step that led to it. With script "pf", in_perform "c" and
  // in_job_cancel "c", the Cancel in the action notes 3, the job's Cancel notes [66], p itself
  // notes 4 and f notes 3, which makes "3[66]43".
  void Play(std::string_view script) {
    for (const char step : script) {
      // Only Perform acts on this step, when it ends in_perform. Nothing happens to the control
      // here, so no digit is added.
      if (step == 'n') continue;
      if (step == 'p') Perform();
      if (step == 'c') control_.Cancel();
      // Leaves Play before Note, so a throw shows in the states as a missing digit, and inside the
      // job's Cancel as a missing closing bracket too.
      if (step == 't') throw MakeError(kOtherFailure);
      if (step == 's') control_.Completed({});
      if (step == 'f') control_.Completed(MakeError(kFailure));
      if (step == 'x') control_.Completed(*GetCancelledError());
      Note();
    }
  }

  std::string states;  // With "[...]" around the time inside the job's Cancel.
  Handler handler;

 private:
  void Note() { states += std::to_string(control_.State()); }

  // The action lives only as long as this call, while its job may be cancelled by a later step.
  // The job therefore captures the player and nothing of the action.
  void Perform() {
    ActionRefAdaptor action([this](ActionHandler&) -> std::shared_ptr<Job> {
      Play(in_perform_);
      if (in_perform_.ends_with('n')) return nullptr;
      return std::make_shared<FunctionJob>([this] {
        states += '[';
        Note();
        Play(in_job_cancel_);
        states += ']';
      });
    });
    control_.Perform(action, &handler, nullptr);
  }

  const std::string_view in_perform_, in_job_cancel_;
  // Declared after handler and so destroyed before it, which keeps the pointer given to Perform
  // valid for the control's whole life.
  JobControl control_;
};

// The result lists the codes of an error and its causes, outermost first, and is empty for a
// success. Where assertion is left null, the script must not cause any.
struct Scenario {
  const char *script, *in_perform, *in_job_cancel, *states;
  Codes result;
  const char* assertion = nullptr;
};

void Check(const Scenario& scenario) {
  SCOPED_TRACE(std::string(scenario.script) + " / " + scenario.in_perform + " / " +
               scenario.in_job_cancel);
  // Outlives the player, whose control is destroyed at the end of the block, so an assertion from
  // that destructor is compared as well.
  const Testing::TraceRecorder traces;
  {
    Player player(scenario.in_perform, scenario.in_job_cancel);
    player.Play(scenario.script);
    EXPECT_EQ(player.states, scenario.states);
    EXPECT_EQ(player.handler.Count(), 1);
    EXPECT_EQ(CodesOf(player.handler.Result()), scenario.result);
  }
  if (scenario.assertion) {
    EXPECT_THAT(traces.Assertions(), ElementsAre(HasSubstr(scenario.assertion)));
  } else {
    EXPECT_THAT(traces.Assertions(), IsEmpty());
  }
}

// Every run passes 10 on its way back to 0. The one move left out, from 10 to 3, needs a Cancel in
// the middle of that, which only the races below can bring about.
TEST(JobControl, TakesEachTransitionToOneCompletion) {
  const Codes canceled{0xF90002}, thrown{0xF90006, kOtherFailure};
  // An error thrown from Perform replaces a result that the action has already given: "st"
  // completes with success, yet the handler gets 0xF90006. A cancellation that the run did not
  // honour is kept for the next one: "pcs" with "n" ends in success and leaves state 3, whereas
  // "pcx" with "cn" ends as cancelled and leaves 0. In the "ccp" row the states hold no digit for
  // the s of in_perform, which shows that the action was not called.
  const Scenario scenarios[] = {
      {"ps", "", "", "10", {}},                 // 0-1-10
      {"p", "f", "", "20", {kFailure}},         // 0-2-10
      {"p", "t", "", "0", thrown},              // 0-10
      {"p", "st", "", "20", thrown},            // 0-2-10
      {"ccp", "s", "", "330", canceled},        // 0-3-10, without the action
      {"p", "ct", "", "30", thrown},            // 0-3-10
      {"p", "sc", "", "253", {}},               // 0-2-5-3
      {"p", "cxc", "", "3553", canceled},       // 0-3-5-3
      {"p", "cst", "", "350", thrown},          // 0-3-5-10
      {"pcx", "cn", "", "3440", canceled},      // 0-3-4-10
      {"pf", "c", "c", "3[66]43", {kFailure}},  // 0-3-6-4-3
      {"p", "c", "xc", "3[677]0", canceled},    // 0-3-6-7-10
      {"p", "c", "s", "3[67]3", {}},            // 0-3-6-7-3
      {"pcx", "", "c", "1[88]40", canceled},    // 0-1-8-4-10
      {"pcs", "n", "", "143", {}},              // 0-1-8-4-3
      {"pc", "", "xc", "1[899]0", canceled},    // 0-1-8-9-10
      {"pc", "", "f", "1[89]3", {kFailure}},    // 0-1-8-9-3
  };
  for (const Scenario& scenario : scenarios) Check(scenario);
}

TEST(JobControl, ReportsAndIgnoresABrokenCall) {
  // The surplus call changes neither the state nor the result: "pfs" notes 1, 0 and again 0, and
  // the handler keeps its kFailure. In "ps" with "t" the throw has already ended the run, so the s
  // after it counts as a second completion.
  const Scenario scenarios[] = {
      {"p", "fs", "", "220", {kFailure}, "Second Completed() called."},
      {"p", "cfs", "", "3553", {kFailure}, "Second Completed() called."},
      {"p", "c", "fs", "3[677]3", {kFailure}, "Second Completed() called."},
      {"pc", "", "fs", "1[899]3", {kFailure}, "Second Completed() called?"},
      {"pfs", "", "", "100", {kFailure}, "Second Completed() called."},
      {"ps", "t", "", "00", {0xF90006, kOtherFailure}, "Second Completed() called."},
      {"ppf", "", "", "110", {kFailure}, "Second Perform() called."},
      {"px", "c", "p", "3[66]40", {0xF90002}, "Second Perform() called?"},
  };
  for (const Scenario& scenario : scenarios) Check(scenario);
}

// Whoever gets an error from Perform takes the run for over, and frees what it still needs.
TEST(JobControl, RunGoesOnWhenItsJobThrowsFromCancel) {
  // A job that throws from Cancel still has to complete. In the first row the states break off
  // inside the bracket at 6, the run goes on in 4, and only f ends it. In the last row x came
  // before the throw, so the run ends as soon as the Cancel is left.
  const Scenario scenarios[] = {
      {"pf", "c", "t", "3[643", {kFailure}},
      {"pcf", "", "t", "1[843", {kFailure}},
      {"pc", "", "xt", "1[890", {0xF90002}},
  };
  for (const Scenario& scenario : scenarios) Check(scenario);
}

TEST(JobControl, ReportsDestructionDuringARun) {
  const Testing::TraceRecorder traces;
  ManualAction action;
  // The temporary control is destroyed at the end of this statement, while the action is still
  // waiting to be completed by hand.
  JobControl().Perform(action, nullptr, nullptr);
  EXPECT_THAT(traces.Assertions(), ElementsAre(HasSubstr("Premature JobControl destruction.")));
}

// The first run succeeds in spite of the Cancel, so the cancellation is kept and used up by the
// second run, which ends without reaching the action: performs stays at 1. The third run finds
// nothing pending and goes through.
TEST(JobControl, CancellationThatWasNotHonouredCancelsTheNextRunOnly) {
  ManualAction action;
  action.honours_cancel = false;
  Handler first, second, third;
  JobControl control;
  control.Perform(action, &first, nullptr);
  control.Cancel();
  action.Complete();
  EXPECT_THAT(first.Wait(), IsEmpty());

  control.Perform(action, &second, nullptr);
  EXPECT_EQ(action.performs, 1);
  ASSERT_THAT(second.Wait(), ElementsAre(0xF90002));
  EXPECT_EQ(second.Result().Message(), u"ASYNC: The operation has been canceled.");
  EXPECT_STREQ(second.Result().Head()->Location.function, "PreventiveCancel");

  control.Perform(action, &third, nullptr);
  action.Complete();
  EXPECT_THAT(third.Wait(), IsEmpty());
}

// A failure given to Completed is put under the owner's text and location, with code 0xF90004. One
// that leaves Perform as an exception gets 0xF90006 and the name of the operation instead,
// although the owner is passed there too. A success stays empty.
TEST(JobControl, DescribesOnlyAFailureThatTheActionCompletesWith) {
  CommonDescriptiveEntity owner(Common::SourceFile("owner").At("Owner", 7), u"the owner");
  InstantAction succeeding, failing(MakeError(kFailure));
  ActionRefAdaptor throwing(
      [](ActionHandler&) -> std::shared_ptr<Job> { throw MakeError(kFailure); });
  const Testing::TraceRecorder traces;
  Handler handler;
  JobControl control;

  control.Perform(succeeding, &handler, &owner);
  EXPECT_THAT(handler.Wait(), IsEmpty());

  control.Perform(failing, &handler, &owner);
  ASSERT_THAT(handler.Wait(), ElementsAre(0xF90004, kFailure));
  EXPECT_EQ(handler.Result().Message(), u"the owner");
  EXPECT_EQ(handler.Result().Head()->Location.line, 7U);

  control.Perform(throwing, &handler, &owner);
  ASSERT_THAT(handler.Wait(), ElementsAre(0xF90006, kFailure));
  EXPECT_EQ(handler.Result().Message(),
            u"ASYNC: Exception has occurred during operation 'Perform'.");
  // This is the source line recorded in the error, so the number has to follow when the code that
  // creates the error moves.
  EXPECT_EQ(handler.Result().Head()->Location.line, 50U);
  ASSERT_EQ(traces.Entries().size(), 1U);
  EXPECT_EQ(traces.Entries()[0].level, 4U);
}

// Describe never returns, so the control has to pass on the failure as it came.
template <class Exception>
class ThrowingDescriber final : public DescriptiveEntity {
  EntityDescription Describe() const override { throw Exception(); }
};

TEST(JobControl, DescriberThatThrowsCostsOnlyTheDescription) {
  ThrowingDescriber<Common::Error> failing;
  ThrowingDescriber<std::bad_alloc> without_memory;
  ThrowingDescriber<Foreign> foreign;
  // The list type is spelled out because the three pointers differ in type, and a bare braced list
  // could not be deduced from them.
  for (DescriptiveEntity* describer :
       std::initializer_list<DescriptiveEntity*>{&failing, &without_memory, &foreign}) {
    ManualAction action;
    Handler handler;
    JobControl control;
    control.Perform(action, &handler, describer);
    if (describer == &foreign) {
      // A foreign exception travels on to the thread that completes the action, while the other
      // two stay inside the control. In each case the handler has got the bare kFailure, without
      // the 0xF90004 that a description would add.
      EXPECT_THROW(action.Complete(MakeError(kFailure)), Foreign);
    } else {
      action.Complete(MakeError(kFailure));
    }
    EXPECT_THAT(handler.Wait(), ElementsAre(kFailure));
  }
}

// Both calls to Perform return normally, and the second shows that the control can still be used
// after a handler threw. The handler's error is traced as the cause of 0xF90006. A missing handler
// is traced with 0xF90015 even though the action succeeded.
TEST(JobControl, TracesAHandlerThatThrowsOrIsMissing) {
  const Testing::TraceRecorder traces;
  InstantAction action;
  Handler throwing([] { throw MakeError(kFailure); });
  JobControl control;
  control.Perform(action, &throwing, nullptr);
  control.Perform(action, nullptr, nullptr);

  const auto entries = traces.Entries();
  ASSERT_EQ(entries.size(), 2U);
  EXPECT_THAT(CodesOf(entries[0].error), ElementsAre(0xF90006, kFailure));
  EXPECT_EQ(entries[0].text, "ASYNC: Exception has occurred during operation 'Finalize run'.");
  EXPECT_EQ(entries[1].code, 0xF90015U);
}

// An exception that is no Common::Error leaves Perform, and the handler is not called for that
// run. The error made from the exception goes to the callback in the fourth argument instead. The
// run is over by then, so the same control and handler serve the next one.
TEST(JobControl, LetsAForeignExceptionThroughAndStaysUsable) {
  const struct {
    std::function<void()> raise;
    Common::ErrorCode code;
    const char* function;
    std::uint32_t line;
  } cases[] = {
      {[] { throw std::runtime_error("disk on fire"); }, 0xF90007, "DescribeStdException", 55},
      {[] { throw Foreign{}; }, 0xF90008, "DescribeUnknownException", 60},
  };
  for (const auto& c : cases) {
    ActionRefAdaptor throwing([&](ActionHandler&) -> std::shared_ptr<Job> {
      c.raise();
      return nullptr;
    });
    InstantAction action;
    Handler handler;
    Common::Error abandoned;
    JobControl control;
    EXPECT_ANY_THROW(control.Perform(throwing, &handler, nullptr,
                                     [&](const Common::Error& error) { abandoned = error; }));
    EXPECT_EQ(handler.Count(), 0);
    ASSERT_THAT(CodesOf(abandoned), ElementsAre(c.code));
    EXPECT_STREQ(abandoned.Head()->Location.function, c.function);
    EXPECT_EQ(abandoned.Head()->Location.line, c.line);
    control.Perform(action, &handler, nullptr);
    EXPECT_EQ(handler.Count(), 1);
  }
}

// Whether a cancelled run leaves the cancellation pending depends on its result, in which the
// cancellation may be a cause: the owner's description comes first when there is an owner.
TEST(JobControl, FindsTheCancellationAnywhereInTheResult) {
  CommonDescriptiveEntity owner(Common::SourceFile("owner").At("Owner", 7), u"the owner");
  Common::Error deep = MakeError(kFailure);
  deep.SetSubError(*GetCancelledError());
  const struct {
    Common::Error result;
    DescriptiveEntity* describer;
    Codes codes;
  } cases[] = {
      {*GetCancelledError(), &owner, {0xF90004, 0xF90002}},
      {deep, nullptr, {kFailure, 0xF90002}},
  };
  for (const auto& c : cases) {
    ManualAction action;
    // Keeps Cancel from ending the run, so that the test itself can choose the result.
    action.honours_cancel = false;
    Handler cancelled, next;
    JobControl control;
    control.Perform(action, &cancelled, c.describer);
    control.Cancel();
    action.Complete(c.result);
    EXPECT_EQ(cancelled.Wait(), c.codes);
    EXPECT_EQ(control.State(), JobControl::STATE_BEGIN);

    control.Perform(action, &next, nullptr);
    // In both cases 0xF90002 is second in the chain. If only the head were looked at, the
    // cancellation would stay pending, the next run would end without the action, and performs
    // would still be 1.
    EXPECT_EQ(action.performs, 2);
    action.Complete();
    EXPECT_THAT(next.Wait(), IsEmpty());
  }
}

// The last release of its record waits for a signal. Finishing a run releases the result that the
// action completed with, which gives a test the moment between the run's end and the next.
class HeldError {
 public:
  HeldError() : error_(Clone(MakeError(kFailure))) { current = this; }
  ~HeldError() { current = nullptr; }

  // Hands over the only reference.
  Common::Error Take() { return std::move(error_); }

  // The first is set when the destruction of the record begins, and the second lets it go on.
  Signal releasing, release;

 private:
  // Copies the record and gives the copy a table of operations whose Destroy stops at the two
  // signals before it does the usual work. The table is static because the record refers to it by
  // address.
  static Common::Error Clone(const Common::Error& original) {
    static const Common::ErrorRecordOps* const kind = original.Head()->Ops;
    static const Common::ErrorRecordOps held = [] {
      Common::ErrorRecordOps ops = *kind;
      // A function pointer has no room for a capture, so the signals are found through the static
      // current. This allows one HeldError at a time, and the record has to be released while that
      // object is alive.
      ops.Destroy = [](Common::ErrorRecord* record) {
        current->releasing.Set();
        current->release.Wait();
        kind->Destroy(record);
      };
      return ops;
    }();
    Common::ErrorRecord* const record = Common::CloneErrorRecord(original.Head());
    record->Ops = &held;
    // The Error must hold its own reference before the one from cloning is released. In the other
    // order Destroy would run right here and wait for a signal that nobody is going to set.
    Common::Error error(record);
    Common::ReleaseErrorChain(record);
    return error;
  }

  static inline HeldError* current = nullptr;
  Common::Error error_;
};

// Brings about the move that the table of transitions leaves out. The exception takes the place of
// the result that the action completed with, and releasing that result stops Perform in
// STATE_FINISHING. The canceller then cancels and lets Perform go on. The finished run keeps its
// own result, and the cancellation falls on the next.
TEST(JobControl, CancelThatComesWhileARunFinishesCancelsTheNextRun) {
  const Testing::TraceRecorder traces;
  HeldError held;
  ActionRefAdaptor completing_then_throwing([&](ActionHandler& handler) -> std::shared_ptr<Job> {
    handler.Completed(held.Take());
    throw MakeError(kOtherFailure);
  });
  InstantAction never;
  Handler finished, next;
  JobControl control;
  // Declared after the control and the signals, so it is joined before they are destroyed.
  const std::jthread canceller([&] {
    held.releasing.Wait();
    EXPECT_EQ(control.State(), JobControl::STATE_FINISHING);
    control.Cancel();
    held.release.Set();
  });

  control.Perform(completing_then_throwing, &finished, nullptr);
  EXPECT_THAT(finished.Wait(), ElementsAre(0xF90006, kOtherFailure));
  EXPECT_EQ(control.State(), JobControl::STATE_CANCEL_SCHEDULED_WAIT_ALL);
  control.Perform(never, &next, nullptr);
  ASSERT_THAT(next.Wait(), ElementsAre(0xF90002));
  EXPECT_STREQ(next.Result().Head()->Location.function, "PreventiveCancel");
  EXPECT_THAT(traces.Assertions(), IsEmpty());
}

// A run must be over before its handler is called, since otherwise the Perform inside the handler
// would count as a second one. The Cancel that follows belongs to the new run and reaches the
// second action.
TEST(JobControl, HandlerMayStartTheNextRun) {
  ManualAction first, second;
  JobControl control;
  Handler last;
  Handler restart([&] { control.Perform(second, &last, nullptr); });
  control.Perform(first, &restart, nullptr);
  first.Complete(MakeError(kFailure));
  EXPECT_THAT(restart.Wait(), ElementsAre(kFailure));

  control.Cancel();
  EXPECT_EQ(second.cancels, 1);
  EXPECT_THAT(last.Wait(), ElementsAre(0xF90002));
}

// One thread is held inside the job's Cancel while this thread completes the run. Because the
// handler destroys the control, it may be called only when the held thread is done with the job,
// and it is that thread which calls it.
TEST(JobControl, RunDoesNotEndUnderAThreadThatIsCancellingItsJob) {
  ManualAction action;
  Signal inside, resume;
  action.on_cancel = [&] {
    inside.Set();
    resume.Wait();
  };
  auto control = std::make_unique<JobControl>();
  Handler handler([&] { control.reset(); });
  control->Perform(action, &handler, nullptr);

  std::jthread first([&] { control->Cancel(); });
  inside.Wait();
  control->Cancel();
  action.Complete();
  // The control still exists here, because the handler that destroys it is being held back. This
  // Cancel must not reach the job again either: cancels is 1 at the end.
  control->Cancel();
  EXPECT_EQ(handler.Count(), 0);

  resume.Set();
  handler.Wait();
  // Compared before the join, after which the thread object no longer has the id.
  EXPECT_EQ(handler.Thread(), first.get_id());
  first.join();
  EXPECT_EQ(handler.Count(), 1);
  EXPECT_EQ(action.cancels, 1);
}

TEST(JobControl, AllocatesNothingForARun) {
  InstantAction action;
  Handler handler;
  JobControl control;
  // Created after the other objects, so that only what the run itself allocates is counted.
  const Testing::AllocationWatch watch;
  control.Perform(action, &handler, nullptr);
  EXPECT_EQ(watch.Count(), 0U);
}

TEST(JobControl, CompletesOnceWhenPerformCompletedAndTwoCancelsRace) {
  const Testing::TraceRecorder traces;
  for (int round = 0; round < 4 * kRounds; ++round) {
    ManualAction action;
    // In odd rounds the action ignores its Cancel, so once performed it ends only through
    // Complete.
    action.honours_cancel = round % 2 == 0;
    Handler handler;
    JobControl control;
    Race({[&] {
            control.Perform(action, &handler, nullptr);
            // Without this the two waiting threads would hang in a round where the control skips
            // the action.
            action.started.Set();  // It may have been cancelled beforehand.
          },
          [&] {
            action.started.Wait();
            action.Complete();
          },
          [&] { control.Cancel(); },
          [&] {
            action.started.Wait();
            control.Cancel();
          }});
    ASSERT_EQ(handler.Count(), 1);
    ASSERT_LE(action.cancels, 1);
    ASSERT_THAT(handler.Wait(), testing::AnyOf(IsEmpty(), ElementsAre(0xF90002)));
  }
  EXPECT_THAT(traces.Assertions(), IsEmpty());
}

// Each run may end in success or as cancelled, so the results are not compared. What matters is
// their number: 20,000 runs must give 20,000 completions.
TEST(JobControl, LosesNoRunUnderAStreamOfCancellations) {
  const Testing::TraceRecorder traces;
  InstantAction action;
  Handler handler;
  JobControl control;
  constexpr int kRuns = 20'000;
  {
    // The destructor requests the stop and joins, so no thread is left inside the control when the
    // count is read.
    const std::jthread canceller([&](const std::stop_token& stop) {
      while (!stop.stop_requested()) control.Cancel();
    });
    for (int run = 0; run < kRuns; ++run) control.Perform(action, &handler, nullptr);
  }
  EXPECT_EQ(handler.Count(), kRuns);
  EXPECT_THAT(traces.Assertions(), IsEmpty());
}

// Complete may come while Perform is still on its way out, so either thread can be the one that
// ends the run and calls the handler. From then on neither may touch the control.
TEST(JobControl, HandlerMayDestroyTheControlWhicheverThreadComesLast) {
  for (int round = 0; round < kRounds; ++round) {
    ManualAction action;
    auto control = std::make_unique<JobControl>();
    Handler handler([&] { control.reset(); });
    Race({[&] { control->Perform(action, &handler, nullptr); },
          [&] {
            action.started.Wait();
            action.Complete(MakeError(kFailure));
          }});
    ASSERT_THAT(handler.Wait(), ElementsAre(kFailure));
    ASSERT_EQ(handler.Count(), 1);
  }
}

class HookRecorder final : public CancellationControl {
 public:
  // The digits stand for Run, CancelDuringRun and CancelBeforeRun in this order, so "110" is work
  // that was started and then cancelled.
  std::string Counts() const {
    return std::to_string(runs_) + std::to_string(during_) + std::to_string(before_);
  }

 private:
  void Run() override { ++runs_; }
  void CancelDuringRun() override { ++during_; }
  void CancelBeforeRun() override { ++before_; }

  // Atomic because the race below calls the control from three threads.
  std::atomic<int> runs_ = 0, during_ = 0, before_ = 0;
};

// In "pcc" Run has already returned when the first Cancel comes, and CancelDuringRun is called all
// the same, but only once. In "ccp" the first Cancel settles the matter, and TryPerform no longer
// calls Run.
TEST(CancellationControl, CallsEachHookAtMostOnce) {
  const struct {
    std::string_view steps, counts;
    std::size_t assertions;
  } cases[] = {{"p", "100", 0}, {"ccp", "001", 0}, {"pcc", "110", 0}, {"pp", "100", 1}};
  for (const auto& [steps, counts, assertions] : cases) {
    const Testing::TraceRecorder traces;
    HookRecorder control;
    for (const char step : steps) step == 'p' ? control.TryPerform() : control.Cancel();
    EXPECT_EQ(control.Counts(), counts) << steps;
    EXPECT_EQ(traces.Assertions().size(), assertions) << steps;
  }
}

TEST(CancellationControl, WorkEitherRunsOrIsCancelledBeforehand) {
  for (int round = 0; round < kRounds; ++round) {
    HookRecorder control;
    Race({[&] { control.TryPerform(); }, [&] { control.Cancel(); }, [&] { control.Cancel(); }});
    // If TryPerform comes first, the cancels find started work, which gives "110"; otherwise the
    // result is "001". A "100" would mean a lost cancellation, and a "101" work that ran although
    // it had been cancelled beforehand.
    ASSERT_THAT(control.Counts(), testing::AnyOf("110", "001"));
  }
}

}  // namespace
}  // namespace Async
