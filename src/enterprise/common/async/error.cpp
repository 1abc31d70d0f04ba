/*
 * Builds three shared errors on demand and offers helpers that chain, filter and trace errors. A
 * getter asks its descriptor, which publishes one heap object through an atomic pointer without a
 * lock and falls back to the out-of-memory error when that object cannot be made.
 */
#include "enterprise/common/async/error.h"

#include <atomic>
#include <memory>
#include <new>
#include <optional>

#include "core/common/messages.h"
#include "core/common/module_lifetime.h"
#include "core/common/non_copyable.h"
#include "core/common/trace.h"

namespace Async {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/async/error"};

COMMON_MODULE_LIFETIME const Common::Error kOutOfMemory(Common::GetFallbackErrorRecord());

class ErrorDescriptor : Common::NonCopyable {
 public:
  constexpr ErrorDescriptor(Common::ErrorCode code, std::optional<Common::MessageRef> text)
      : code_(code), text_(text) {}
  ~ErrorDescriptor() { delete instance_.exchange(nullptr); }

  const Common::Error* Get() noexcept {
    const Instance* published = instance_.load(std::memory_order_acquire);
    if (published) return &published->error;

    std::unique_ptr<const Instance> made(new (std::nothrow) Instance{Make()});
    // Nothing is published without memory, so that the next request tries again.
    if (!made || made->error.Code() != code_) return &kOutOfMemory;
    // Threads that race here may each build an error, but one exchange wins. The loser finds the
    // winner's pointer in published and its own object dies with made, so both return the same
    // address.
    if (instance_.compare_exchange_strong(published, made.get())) published = made.release();
    return &published->error;
  }

 private:
  struct Instance {
    Common::Error error;
  };

  Common::Error Make() const noexcept {
    constexpr Common::LineTag kLocation = kSource.At("Get", 41);
    return text_ ? Common::Error(code_, *text_, kLocation) : Common::Error(code_, kLocation);
  }

  const Common::ErrorCode code_;
  const std::optional<Common::MessageRef> text_;
  std::atomic<const Instance*> instance_ = nullptr;
};

// constinit leaves no run-time initializer, so the descriptors are ready before dynamic
// initialization begins.
COMMON_MODULE_LIFETIME constinit ErrorDescriptor invalid_result{Errors::InvalidResult,
                                                                Messages::InvalidOperationResult};
COMMON_MODULE_LIFETIME constinit ErrorDescriptor cancelled{Errors::Canceled,
                                                           Messages::OperationCanceled};
COMMON_MODULE_LIFETIME constinit ErrorDescriptor timeout{Errors::Timeout, std::nullopt};

}  // namespace

const Common::Error* GetInvalidResultError() noexcept { return invalid_result.Get(); }
const Common::Error* GetCancelledError() noexcept { return cancelled.Get(); }
const Common::Error* GetTimeoutError() noexcept { return timeout.Get(); }

Common::Error MakeCancelledError(Common::LineTag location) noexcept {
  return Common::Error(Errors::Canceled, Messages::OperationCanceled, location);
}

Common::Error WithCause(Common::Error description, const Common::Error& cause) noexcept {
  description.SetSubError(cause);
  // Comparing the heads shows whether the cause was really attached. If it was not, the bare cause
  // is returned rather than a description that hides it.
  return description.SubError().Head() == cause.Head() ? description : cause;
}

bool IsReportable(const Common::Error& error) noexcept {
  return error && !error.Contains(Errors::Canceled) && !error.Contains(Errors::Timeout) &&
         !error.Contains(Errors::RegistryStopping);
}

// Only bad_alloc is swallowed; another exception from the trace reaches the caller.
void TraceFailure(std::uint32_t level, const Common::Error& error) {
  try {
    if (error) Common::TraceError(level, error);
  } catch (const std::bad_alloc&) {
    // There is nowhere left to report it.
  }
}

}  // namespace Async
