#include <chrono>
#include <optional>

#include "doubles.h"
#include "enterprise/common/async/service/detail/two_phase_metronome.h"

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
  EXPECT_GE(end - start, std::chrono::milliseconds(2 * kInterval - 2));
  EXPECT_THAT(cancelled.Wait(), ElementsAre(0xF90002));
  EXPECT_EQ(cancelled.Count(), 1);
}

TEST(Metronome, ProviderKeepsOneForEachIntervalAndCancelsAllWaitersAtItsEnd) {
  std::optional<Detail::TwoPhaseMetronomeProvider> provider(std::in_place);
  Metronome& one = provider->GetMetronome(kNever);
  Metronome& other = provider->GetMetronome(kNever + 1);
  EXPECT_EQ(&provider->GetMetronome(kNever), &one);
  Handler first, latecomer, second([&] { one.Wait(latecomer); });
  one.Wait(first);
  other.Wait(second);

  provider.reset();
  for (Handler* handler : {&first, &second, &latecomer}) {
    EXPECT_THAT(handler->Wait(), ElementsAre(0xF90002));
    EXPECT_NE(handler->Thread(), std::this_thread::get_id());
  }
}

}  // namespace
}  // namespace Async
