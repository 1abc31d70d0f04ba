/*
 * Checks the error helpers from the bottom up: the shared errors, the descriptions that turn a
 * caught exception into an error, SafeInvoke, which applies them, and the handler that decorates
 * and traces failures. kFailure stands for the original error and kOtherFailure for one that is
 * put around it or thrown in its place, so the list from CodesOf, outermost first, shows what
 * became of each. Two tests run a call under an AllocationWatch of 0 to see that errors survive a
 * lack of memory.
 */
#include "enterprise/common/async/error.h"

#include <stdexcept>

#include "core/common/messages.h"
#include "doubles.h"
#include "enterprise/common/async/error_decorating_handler.h"
#include "enterprise/common/async/operation_description.h"
#include "enterprise/common/async/safe_invoke.h"
#include "support/allocations.h"
#include "support/trace_recorder.h"

namespace Async {
namespace {

constexpr Common::SourceFile kSource{"test"};

TEST(SharedErrors, ExistOnceWhoeverAsksFirst) {
  const Common::Error* first = nullptr;
  const Common::Error* second = nullptr;
  // Race joins its threads before it returns, so both pointers can be read without a lock.
  Race({[&] { first = GetCancelledError(); }, [&] { second = GetCancelledError(); }});
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->Code(), 0xF90002U);
  // An error made for a given place is an object of its own, even with the code of the shared one.
  EXPECT_NE(MakeCancelledError(kSource.At("f", 1)).Head(), first->Head());

  EXPECT_EQ(GetInvalidResultError()->Message(), u"ASYNC: The operation result is invalid.");
  EXPECT_EQ(GetInvalidResultError()->Head()->Location.line, 41U);
}

TEST(SharedErrors, AreNotSpoiledByARequestWithoutMemory) {
  {
    // The watch ends with this block, before the checks. The test reaches the making of the error
    // only if nothing in the process has asked for it earlier.
    const Testing::AllocationWatch no_memory(0);
    GetTimeoutError();
  }
  EXPECT_EQ(GetTimeoutError()->Code(), 0xF9000AU);
  EXPECT_EQ(GetTimeoutError()->Message(), u"");
}

TEST(BaseJob, SharesItsSerialsWithEntitiesAndIsUnidentified) {
  const FunctionJob job({});
  const CommonDescriptiveEntity entity({}, u"");
  // Holds only while nothing else takes a serial between the two constructions.
  EXPECT_EQ(entity.GetId(), job.GetId() + 1);
  EXPECT_EQ(job.Describe().text, u"ASYNC: Unidentified job.");
  EXPECT_EQ(job.Describe().location.line, 40U);
}

TEST(OperationDescription, TurnsEachKindOfExceptionIntoItsError) {
  // The three numbers are the positions for an error, a standard exception and an unknown one, in
  // that order, as the cases below expect.
  const NamedOperationDescription named(Messages::PerformOperation, kSource, {1, 2, 3});
  const DebugTraceTextDescription given(9, u"wide", "narrow {0}", "\xC3\xA9", kSource.At("f", 4));
  const Common::Error caught = MakeError(kFailure);
  const std::runtime_error standard("wh\xC3\xA4t");
  const struct {
    Common::Error error;
    Codes codes;
    Common::String text;
    std::uint32_t line;
  } cases[] = {
      {named.DescribeException(caught),
       {0xF90006, kFailure},
       u"ASYNC: Exception has occurred during operation 'Perform'.",
       1},
      {named.DescribeStdException(standard),
       {0xF90007},
       u"ASYNC: STD exception 'wh\u00E4t' has occurred during operation 'Perform'.",
       2},
      {named.DescribeUnknownException(),
       {0xF90008},
       u"ASYNC: Unknown exception has occurred during operation 'Perform'.",
       3},
      {given.DescribeException(caught), {9, kFailure}, u"wide", 4},
      {given.DescribeStdException(standard), {9}, u"narrow wh\u00E4t", 4},
      {given.DescribeUnknownException(), {9}, u"\u00E9", 4},
  };
  for (const auto& [error, codes, text, line] : cases) {
    ASSERT_EQ(CodesOf(error), codes);
    EXPECT_EQ(error.Message(), text);
    EXPECT_EQ(error.Head()->Location.line, line);
    EXPECT_EQ(error.Head()->GetNumberField("TraceLevel"), 1U);
  }

  // Code 0 adds nothing: a caught error comes back as it was, and the other two kinds give no
  // error at all.
  const DebugTraceTextDescription silent(0, u"a", u"b", u"c", {});
  EXPECT_EQ(silent.DescribeException(caught).Head(), caught.Head());
  EXPECT_FALSE(silent.DescribeStdException(standard));
  EXPECT_FALSE(silent.DescribeUnknownException());
}

// Fails in each of its calls, so a test can tell what is left when the description itself throws.
class ThrowingDescription final : public OperationDescription {
  Common::Error DescribeException(const Common::Error&) const override { throw Failure(); }
  Common::Error DescribeStdException(const std::exception&) const override { throw Failure(); }
  Common::Error DescribeUnknownException() const override { throw Failure(); }

  static Common::Error Failure() { return MakeError(kOtherFailure); }
};

TEST(SafeInvoke, CatchesOnlyErrorsAndNeverLosesOne) {
  const ThrowingDescription broken;
  const Common::Error failure = MakeError(kFailure);
  const auto fail = [&] { throw Common::Error(failure); };
  EXPECT_FALSE(SafeInvoke([] {}, broken));
  EXPECT_EQ(SafeInvoke([&] { return Common::Error(failure); }, broken).Head(), failure.Head());
  // The description throws kOtherFailure while it handles kFailure, and the caught error is
  // returned in its place.
  EXPECT_EQ(SafeInvoke(fail, broken).Head(), failure.Head());
  // An empty function throws std::bad_function_call, which is no Common::Error and so passes
  // through.
  EXPECT_THROW(SafeInvoke(std::function<void()>(), broken), std::bad_function_call);
  // There is no caught error to fall back on here, so a code of its own stands in.
  EXPECT_EQ(SafeOperationDescription(broken).DescribeUnknownException().Code(), 0xFFF2U);

  const NamedOperationDescription named(Messages::PerformOperation, kSource, {1, 2, 3});
  // Set only after the description and the failure exist, since building them may allocate. The
  // check then asks just that kFailure is somewhere in the chain, whether or not a description was
  // put around it.
  const Testing::AllocationWatch no_memory(0);
  EXPECT_TRUE(SafeInvoke(fail, named).Contains(kFailure));
}

TEST(DebugTracingHandler, TracesDecoratedFailuresExceptOrdinaryEndings) {
  const Testing::TraceRecorder traces;
  DebugTracingHandler handler(
      [](const Common::Error& error) { return WithCause(MakeError(kOtherFailure), error); });
  handler.Completed({});
  for (const Common::ErrorCode ordinary : {0xF90002, 0xF9000A, 0xF90017}) {
    // The ordinary code lies beneath kFailure, so the handler has to look through the causes and
    // not just at the outermost code.
    handler.Completed(WithCause(MakeError(kFailure), MakeError(ordinary)));
  }
  handler.Completed(MakeError(kFailure));

  // Of five completions, one success, three ordinary endings and one failure, only the last is
  // traced, and with its decoration already around it.
  ASSERT_EQ(traces.Entries().size(), 1U);
  EXPECT_EQ(traces.Entries()[0].level, 1U);
  EXPECT_THAT(CodesOf(traces.Entries()[0].error), ElementsAre(kOtherFailure, kFailure));
}

}  // namespace
}  // namespace Async
