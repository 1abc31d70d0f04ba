#pragma once

#include <cstdint>

#include "core/common/error_record.h"

namespace AppAware {

namespace Errors {
inline constexpr Common::ErrorCode GroupNotFound = 0x02140001;
inline constexpr Common::ErrorCode NoStageResult = 0x02140002;
inline constexpr Common::ErrorCode SaveMetadata = 0x02140004;
inline constexpr Common::ErrorCode OpenMetadata = 0x02140005;
inline constexpr Common::ErrorCode NoSnapshot = 0x02140006;
inline constexpr Common::ErrorCode MetadataPathRefused = 0x02140008;
inline constexpr Common::ErrorCode NameRefused = 0x02140009;
inline constexpr Common::ErrorCode ApplicationNameRefused = 0x0214000A;
inline constexpr Common::ErrorCode GroupNotSaved = 0x0214001A;

// Of the guest topology, which is a module of its own.
inline constexpr Common::ErrorCode DuplicateGroup = 0x02240036;
}  // namespace Errors

inline constexpr std::uint16_t kTraceModule = Common::ErrorCodeModule(Errors::GroupNotFound);

}  // namespace AppAware
