/*
 * Checks the order in which a cancellation reaches its handlers, first on a bare handler stack and
 * then through a running command. Handlers, jobs and the command's hook append to one list of
 * calls, which each test compares at its end. A failing handler or hook does not surface in the
 * result but in the recorded traces.
 */
#include <string>
#include <vector>

#include "enterprise/common/async/base_job.h"
#include "enterprise/common/tol/command/cancel_handler_stack.h"
#include "fixture.h"

namespace Tol::Test {
namespace {

using testing::ElementsAre;

class Cancellation : public CommandTest {
 protected:
  // Notes its name and the reason's code, and then does what the test wants.
  struct Handler : CancelHandler {
    Handler(Cancellation& owner, const char* handler_name) : test(owner), name(handler_name) {}

    Common::Error Cancel(const Common::Error& reason) override {
      test.calls_.push_back(name + std::to_string(reason.Code()));
      return action();
    }

    Cancellation& test;
    const char* name;
    std::function<Common::Error()> action = [] { return Common::Error(); };
  };

  std::vector<std::string> calls_;
  CancelHandlerStack stack_;
  Handler a_{*this, "a"}, b_{*this, "b"}, c_{*this, "c"}, d_{*this, "d"};
};

TEST_F(Cancellation, ReachesTheHandlersLastFirstDespiteErrorsAndThenEveryLatecomer) {
  // The error must neither stop the walk, so "a7" still follows, nor come back from Cancel. It
  // shows up as the one trace, with code 9.
  b_.action = [] { return MakeError(9); };
  stack_.Push(a_);
  stack_.Push(b_);
  stack_.Push(c_);
  // Takes off the last handler pushed, which is why no "c7" is expected.
  stack_.Pop();

  EXPECT_FALSE(stack_.Cancel(MakeError(7)));
  // The stack remembers its reason, so a handler pushed after the cancellation is called at once
  // with code 7.
  stack_.Push(d_);

  EXPECT_THAT(calls_, ElementsAre("b7", "a7", "d7"));
  ASSERT_EQ(traces_.Entries().size(), 1U);
  EXPECT_EQ(traces_.Entries()[0].level, 1U);
  EXPECT_EQ(traces_.Entries()[0].code, 9U);
}

TEST_F(Cancellation, AHandlerMayPushAndPop) {
  // Changes the stack in the middle of the walk. The stack is already cancelled, so d is called
  // while it is pushed. The three pops then remove d, c and b, and the walk must go on with a, the
  // one left.
  c_.action = [&] {
    stack_.Push(d_);
    for (int i = 0; i < 3; ++i) stack_.Pop();
    return Common::Error();
  };
  stack_.Push(a_);
  stack_.Push(b_);
  stack_.Push(c_);

  stack_.Cancel({});

  EXPECT_THAT(calls_, ElementsAre("c0", "d0", "a0"));
}

TEST_F(Cancellation, CancelsPendingJobsOnceAndTracesAFailingHook) {
  struct Job : Async::BaseJob {
    explicit Job(std::vector<std::string>& log) : calls(log) {}
    void Cancel() override { calls.emplace_back("job"); }
    std::vector<std::string>& calls;
  };
  command_.AddPendingJob(std::make_shared<Job>(calls_));
  command_.on_cancel = [&] {
    calls_.emplace_back("hook");
    throw MakeError(9);
  };
  command_.logic = [&] {
    // The second call reaches the hook again but not the job, and each throw of the hook leaves
    // its own trace, hence two entries.
    activity_.Cancel();
    activity_.Cancel();
    return nullptr;
  };

  EXPECT_FALSE(command_.Run(activity_)) << "logic that finishes anyway has succeeded";

  EXPECT_THAT(calls_, ElementsAre("job", "hook", "hook"));
  ASSERT_EQ(traces_.Entries().size(), 2U);
  EXPECT_EQ(traces_.Entries()[0].code, 9U);
}

}  // namespace
}  // namespace Tol::Test
