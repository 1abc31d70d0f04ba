#pragma once

#include "core/common/error_record.h"

namespace Tol::Errors {

inline constexpr Common::ErrorCode NotSupportedYet = 0x1350002;
inline constexpr Common::ErrorCode CommandNotCreated = 0x1350015;
inline constexpr Common::ErrorCode CommandFailed = 0x1350016;
inline constexpr Common::ErrorCode IncorrectDetails = 0x135002E;
inline constexpr Common::ErrorCode Cancelled = 0x1350032;
inline constexpr Common::ErrorCode LockNotObtained = 0x1350040;
inline constexpr Common::ErrorCode LockNotReleased = 0x1350047;
inline constexpr Common::ErrorCode CancelledByUser = 0x135005E;

// Outcomes that the agent acts on, so that a run reports them without wrapping them as a failure.
inline constexpr Common::ErrorCode PassedThrough[] = {0x1350046, 0x135004C};

}  // namespace Tol::Errors
