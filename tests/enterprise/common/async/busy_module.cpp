/*
 * Runs a timeout, a tick and a delivery to their end, then leaves an hour-long timeout action, an
 * endless piece of work, a plain timeout and a metronome wait pending on the service. Each of
 * these ends in a handler that writes into the caller's Outcomes through a pointer, so the
 * Outcomes must outlive the last completion. The delivery is not started with the others: the
 * completion of the work hands it over.
 */
#include "busy_module.h"

#include <functional>
#include <memory>
#include <utility>

#include "core/common/event.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/service/service.h"
#include "enterprise/common/async/waiting_handler.h"

namespace BusyModule {
namespace {

constexpr int kNever = 3'600'000;

// Deletes itself when it is completed, so that a missed completion is a leak too.
class OneShot final : public Async::ActionHandler {
 public:
  using Function = std::function<void(const Common::Error&)>;

  static OneShot& Calling(Function function) { return *new OneShot(std::move(function)); }

  // Must come exactly once, as the handler is gone when it returns.
  void Completed(const Common::Error& error) override {
    function_(error);
    delete this;
  }

 private:
  explicit OneShot(Function function) : function_(std::move(function)) {}

  const Function function_;
};

// Takes a copy of the error, since the loop overwrites it on the way down to the innermost cause.
void Record(Outcome& outcome, Common::Error error) {
  while (error.SubError()) error = error.SubError();
  outcome.code = error.Code();
  // Counted after the code is stored, so whoever sees the first completion also sees its code.
  ++outcome.completions;
}

// Without std::ref the binding would try to copy the Outcome, whose atomics cannot be copied.
OneShot& Recording(Outcome& outcome) {
  return OneShot::Calling(std::bind_front(Record, std::ref(outcome)));
}

class EndlessWork final : public Async::Work {
 public:
  Common::Error Execute() override {
    started.Set();
    // A Cancel that comes before this wait is not lost, because the event stays set.
    cancelled_.Wait();
    return *Async::GetCancelledError();
  }
  void Cancel() override { cancelled_.Set(); }

  Common::Event started{Common::Event::kManualReset};

 private:
  Common::Event cancelled_{Common::Event::kManualReset};
};

void RunEachKindOfThread(Async::Service& service) {
  // One handler serves all three in turn, so each wait must end before the next operation gets it.
  Async::WaitingHandler handler;
  service.GetTimeoutService()->StartTimeout({}, 0, handler);
  handler.Wait();
  service.GetMetronomeProvider().GetMetronome(1).Wait(handler);
  handler.Wait();
  service.DeliverCompletion(handler, {}, service.CaptureThreadEnvironment());
  handler.Wait();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void StartBusyModule(Outcomes* outcomes) {
  Async::Service& service = Async::GetService();
  RunEachKindOfThread(service);

  const auto waiting = service.GetTimeoutService()->MakeTimeoutAction({}, kNever);
  // The shared pointer's deleter does nothing because the OneShot deletes itself on completion.
  service.GetExecutionService().Execute(
      *waiting,
      std::shared_ptr<Async::ActionHandler>(&Recording(outcomes->executed), [](auto*) {}));

  const auto work = std::make_shared<EndlessWork>();
  service.SubmitSharedWork(work, OneShot::Calling([outcomes](const Common::Error& error) {
                             Record(outcomes->work, error);
                             Async::GetService().DeliverCompletion(Recording(outcomes->delivered),
                                                                   error, nullptr);
                           }));
  // Returns only once the work is executing, so that it is not merely queued when the caller goes
  // on.
  work->started.Wait();

  service.GetTimeoutService()->StartTimeout({}, kNever, Recording(outcomes->timeout));

  service.GetMetronomeProvider().GetMetronome(kNever).Wait(
      OneShot::Calling([outcomes](const Common::Error& error) {
        Record(outcomes->metronome, error);
        // Asked inside the completion, so the flag tells whether the timeout service was already
        // gone at that moment.
        outcomes->timeouts_withdrawn = Async::GetService().GetTimeoutService() == nullptr;
      }));
}

}  // namespace BusyModule
