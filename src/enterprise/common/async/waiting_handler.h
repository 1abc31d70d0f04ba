#pragma once

#include <cstdint>

#include "core/common/error.h"
#include "core/common/event.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/action_adaptor.h"

namespace Async {

// Lets a thread block until an operation has completed on any other. The waiter may destroy the
// handler as soon as Wait has returned.
class WaitingHandler : public ActionHandler {
 public:
  // With automatic reset each completion satisfies one Wait; without, every later one.
  explicit WaitingHandler(bool auto_reset = true) : event_(!auto_reset) {}

  void Completed(const Common::Error& error) override;

  // Passes `argument` to the thread's synchronisation callbacks, then blocks without limit and
  // answers the operation's result. The completion must not need the calling thread.
  Common::Error Wait(std::uint64_t argument = 0);

 private:
  Common::Event event_;
  Common::Error result_;
};

// Runs `action` under a job control and blocks until it has completed.
Common::Error PerformAndWait(Action& action);

// The same for the hard shutdown of a registry, or of anything that owns one.
template <class Owner>
Common::Error ShutDownAndWait(Owner& owner) {
  Detail::ActionAdaptor shutdown([&](ActionHandler& handler) { return owner.Shutdown(handler); });
  return PerformAndWait(shutdown);
}

}  // namespace Async
