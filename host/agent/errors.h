/*
 * Gives the host's own failures consecutive codes, all nonzero because code 0 means no error.
 */
#pragma once

#include "core/common/error_record.h"

namespace Host::Errors {

inline constexpr Common::ErrorCode ModuleNotLoaded = 0x7F000001;
inline constexpr Common::ErrorCode CommandNotAvailable = 0x7F000002;
inline constexpr Common::ErrorCode NoCancelHandler = 0x7F000003;

}  // namespace Host::Errors
