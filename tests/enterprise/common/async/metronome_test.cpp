/*
 * Checks the metronomes that TwoPhaseMetronomeProvider hands out, one for each interval, which
 * complete waiting handlers on their ticks. The tests start new waits from inside a handler,
 * cancel a single waiter, end the provider while handlers are waiting, and let handlers throw. A
 * waiter must be completed once in each of these cases, with success on a tick or with 0xF90002
 * when it is cancelled.
 */
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include "doubles.h"
#include "enterprise/common/async/service/detail/two_phase_metronome.h"
#include "support/trace_recorder.h"

namespace Async {
namespace {

TEST(Metronome, WaiterThatComesDuringATickSitsOutTheNext) {
  using Clock = std::chrono::steady_clock;
  constexpr int kInterval = 20;
  Detail::TwoPhaseMetronomeProvider provider;
  Metronome& metronome = provider.GetMetronome(kInterval);
  Clock::time_point start, end;
  Handler cancelled, second([&] { end = Clock::now(); });
  Handler first([&] {
    start = Clock::now();
    metronome.Wait(cancelled)->Cancel();
    metronome.Wait(second);
  });
  metronome.Wait(first);

  EXPECT_THAT(first.Wait(), IsEmpty());
  EXPECT_THAT(second.Wait(), IsEmpty());
  // The second wait begins during a tick and sits out the next, so it takes two intervals: 2 * 20
  // = 40 ms, less 2 ms of tolerance, gives 38. Completion on the very next tick would come after
  // about 20.
  EXPECT_GE(end - start, std::chrono::milliseconds(2 * kInterval - 2));
  EXPECT_THAT(cancelled.Wait(), ElementsAre(0xF90002));
  // Checked after later ticks have passed, which must not complete the cancelled waiter again.
  EXPECT_EQ(cancelled.Count(), 1);
}

TEST(Metronome, ProviderKeepsOneForEachIntervalAndCancelsAllWaitersAtItsEnd) {
  std::optional<Detail::TwoPhaseMetronomeProvider> provider(std::in_place);
  Metronome& one = provider->GetMetronome(kNever);
  Metronome& other = provider->GetMetronome(kNever + 1);
  EXPECT_EQ(&provider->GetMetronome(kNever), &one);
  // The handler of the second waiter starts a new wait while the provider is being destroyed. That
  // wait must be cancelled like the others, so the first metronome has to remain usable until
  // then.
  Handler first, latecomer, second([&] { one.Wait(latecomer); });
  one.Wait(first);
  other.Wait(second);

  provider.reset();
  for (Handler* handler : {&first, &second, &latecomer}) {
    EXPECT_THAT(handler->Wait(), ElementsAre(0xF90002));
    EXPECT_NE(handler->Thread(), std::this_thread::get_id());
  }
}

TEST(Metronome, HandlerThatThrowsAnythingIsTracedAndTheMetronomeGoesOn) {
  const Testing::TraceRecorder traces;
  std::optional<Detail::TwoPhaseMetronomeProvider> provider(std::in_place);
  Metronome& ticking = provider->GetMetronome(1);
  Metronome& silent = provider->GetMetronome(kNever);
  Handler by_error([] { throw MakeError(kFailure); });
  Handler by_std([] { throw std::runtime_error("disk on fire"); });
  Handler by_other([] { throw 42; });
  Handler same_tick, later, at_the_end([] { throw 42; });
  // The three throwing handlers wait ahead of same_tick, so its completion shows that their
  // exceptions do not stop the metronome.
  for (Handler* handler : {&by_error, &by_std, &by_other, &same_tick}) ticking.Wait(*handler);
  silent.Wait(at_the_end);

  EXPECT_THAT(same_tick.Wait(), IsEmpty());
  ticking.Wait(later);
  EXPECT_THAT(later.Wait(), IsEmpty());
  // Cancels at_the_end, whose exception makes the fourth entry, so this has to come before the
  // traces are read.
  provider.reset();

  std::vector<std::pair<Codes, std::string>> traced;
  for (const auto& entry : traces.Entries()) traced.emplace_back(CodesOf(entry.error), entry.text);
  const std::string unknown =
      "ASYNC: Unknown exception has occurred while handling operation completion.";
  // Only a Common::Error is kept as a cause below 0xF90011. Of a standard exception the text
  // survives in the message, and of anything else just the fact that it was thrown.
  EXPECT_THAT(
      traced,
      ElementsAre(std::pair(Codes{0xF90011, kFailure},
                            "ASYNC: Exception has occurred while handling operation completion."),
                  std::pair(Codes{0xF90011},
                            "ASYNC: STD exception 'disk on fire' has occurred while "
                            "handling operation completion."),
                  std::pair(Codes{0xF90011}, unknown), std::pair(Codes{0xF90011}, unknown)));
  for (Handler* handler : {&by_error, &by_std, &by_other, &at_the_end}) {
    EXPECT_EQ(handler->Count(), 1);
  }
  EXPECT_EQ(at_the_end.Result().Code(), 0xF90002U);
}

}  // namespace
}  // namespace Async
