#include "enterprise/common/async/cancellation_control.h"

#include "core/common/safe_assert.h"
#include "enterprise/common/async/transition_table.h"

namespace Async {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/async/cancellation_control"};

}  // namespace

bool CancellationControl::Move(State from, State to) {
  using Transitions = Detail::TransitionTable<kCancelled + 1>;
  static constexpr Transitions kTransitions{
      {kReady, kPerforming},
      {kReady, kCancelled},
      {kPerforming, kCancelled},
  };
  static_assert(kTransitions.GetBytes() == Transitions::Bytes{0xC8, 0x00});

  return kTransitions.Allows(from, to) && state_.compare_exchange_strong(from, to);
}

void CancellationControl::TryPerform() {
  if (Move(kReady, kPerforming)) {
    Run();
  } else if (state_ == kPerforming) {
    Common::SafeAssert(R"x(!"Client logic broken: multiple TryPerform()")x", kSource, 94);
  }
}

// The state only moves forward, so two attempts in that order miss nothing.
void CancellationControl::Cancel() {
  if (Move(kReady, kCancelled)) {
    CancelBeforeRun();
  } else if (Move(kPerforming, kCancelled)) {
    CancelDuringRun();
  }
}

}  // namespace Async
