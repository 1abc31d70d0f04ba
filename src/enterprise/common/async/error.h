#pragma once

#include <cstdint>

#include "core/common/error.h"
#include "core/common/line_tag.h"

namespace Async {

namespace Errors {
inline constexpr Common::ErrorCode InvalidResult = 0xF90001;
inline constexpr Common::ErrorCode Canceled = 0xF90002;
inline constexpr Common::ErrorCode Description = 0xF90004;
inline constexpr Common::ErrorCode Exception = 0xF90006;
inline constexpr Common::ErrorCode StdException = 0xF90007;
inline constexpr Common::ErrorCode UnknownException = 0xF90008;
inline constexpr Common::ErrorCode Timeout = 0xF9000A;
inline constexpr Common::ErrorCode WorkException = 0xF9000B;
inline constexpr Common::ErrorCode CompletionException = 0xF90011;
inline constexpr Common::ErrorCode ShutdownFailed = 0xF90014;
inline constexpr Common::ErrorCode Unhandled = 0xF90015;
inline constexpr Common::ErrorCode RegistryStopping = 0xF90017;
// 0xF90003, 0xF9000E and 0xF9000F are reserved.
}  // namespace Errors

// Errors that exist once, made on first request and valid until the module is unloaded. Any thread
// may ask. While there is no memory to make one, the answer is the out-of-memory error.
const Common::Error* GetInvalidResultError() noexcept;
const Common::Error* GetCancelledError() noexcept;
const Common::Error* GetTimeoutError() noexcept;

// A cancellation error of the caller's own.
Common::Error MakeCancelledError(Common::LineTag location) noexcept;

// `description` caused by `cause`. The cause is never lost: it is the answer itself when there is
// no description, or no memory to attach it to one.
Common::Error WithCause(Common::Error description, const Common::Error& cause) noexcept;

// Whether `error` is a failure that deserves a trace. Cancellations, timeouts and refusals by a
// stopping registry, anywhere in the chain, are how operations ordinarily end.
bool IsReportable(const Common::Error& error) noexcept;

// Traces `error` if it is a failure. A trace is dropped rather than let a completion get lost for
// want of memory.
void TraceFailure(std::uint32_t level, const Common::Error& error);

}  // namespace Async
