/*
 * Runs actions under a pool's name by passing each to the registry with its handler as payload.
 * The registry calls back into Completed, which picks who hears of the result; HardShutdown closes
 * the registry, waits, and traces a failure with the pool's name.
 */
#include "enterprise/common/async/job_pool.h"

#include <utility>

#include "core/common/error_kind.h"
#include "core/common/format_message.h"
#include "core/common/messages.h"
#include "core/common/trace.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/waiting_handler.h"

namespace Async {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/async/job_pool"};

}  // namespace

// Members are built in declaration order: name_ feeds entity_, and registry_ is given entity_ as
// its owner, so that order must stay.
JobPool::JobPool(Common::LineTag location, const char* name, ActionHandler* default_handler)
    : name_(name),
      entity_(location, Common::FromUtf8(name_)),
      registry_(entity_),
      default_handler_(default_handler) {}

std::shared_ptr<Job> JobPool::Perform(Action& action, std::shared_ptr<ActionHandler> handler) {
  return registry_.Perform(action, std::move(handler), *this);
}

void JobPool::Completed(const Common::Error& error, const std::shared_ptr<ActionHandler>& handler) {
  if (handler) {
    handler->Completed(error);
  } else if (default_handler_) {
    // Successes and cancellations come here too; the filter below applies only when there is no
    // handler at all.
    default_handler_->Completed(error);
  } else if (IsReportable(error)) {
    const Common::Error unhandled(Errors::Unhandled, Messages::UnhandledAsyncError,
                                  kSource.At("Completed", 70));
    TraceFailure(Common::TraceLevel::FailedStep, WithCause(unhandled, error));
  }
}

void JobPool::HardShutdown() {
  const Common::Error error = ShutDownAndWait(registry_);
  if (!IsReportable(error)) return;
  const Common::Error failure = Common::MakeTraceLevelError(
      Errors::ShutdownFailed,
      Common::FormatMessageOneArg(Messages::EntityShutdownFailed, name_.c_str()),
      kSource.At("HardShutdown", 93));
  TraceFailure(Common::TraceLevel::Diagnostic, WithCause(failure, error));
}

}  // namespace Async
