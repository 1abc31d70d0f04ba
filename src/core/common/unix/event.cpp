#include "core/common/event.h"

#include <chrono>
#include <condition_variable>

#include "core/common/safe_assert.h"

namespace Common {
namespace {

constexpr SourceFile kSource{"core/common/unix/event_unix.cpp"};

}  // namespace

struct Event::Waiter {
  std::condition_variable condition;
  Waiter* next = nullptr;
  bool woken = false;
};

Event::Event(bool manual_reset, bool initially_signalled)
    : manual_reset_(manual_reset), signalled_(initially_signalled) {}

Event::~Event() {
  if (waiters_) {
    SafeAssert("EVENT_DATA.Waiters->empty() || !\"Destroying Event which is being Wait()'ed for\"",
               kSource, __LINE__);
  }
}

void Event::Set() {
  const std::lock_guard lock(mutex_);
  if (signalled_) return;
  for (Waiter* waiter = waiters_; waiter; waiter = waiter->next) {
    if (waiter->woken) continue;
    waiter->woken = true;
    waiter->condition.notify_one();
    if (!manual_reset_) return;
  }
  signalled_ = true;
}

void Event::Reset() {
  const std::lock_guard lock(mutex_);
  signalled_ = false;
}

bool Event::Wait(std::uint32_t millisec) {
  std::unique_lock lock(mutex_);
  if (signalled_) {
    signalled_ = manual_reset_;
    return true;
  }
  if (millisec == 0) return false;

  const auto link_to = [this](const Waiter* target) -> Waiter*& {
    Waiter** link = &waiters_;
    while (*link != target) link = &(*link)->next;
    return *link;
  };
  Waiter waiter;
  link_to(nullptr) = &waiter;
  const auto woken = [&waiter] { return waiter.woken; };
  if (millisec == kInfinite) {
    waiter.condition.wait(lock, woken);
  } else {
    const auto deadline = std::chrono::system_clock::now() + std::chrono::milliseconds(millisec);
    waiter.condition.wait_until(lock, deadline, woken);
  }
  link_to(&waiter) = waiter.next;
  return waiter.woken;
}

}  // namespace Common
