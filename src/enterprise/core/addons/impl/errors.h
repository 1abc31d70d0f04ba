#pragma once

#include "core/common/error_record.h"

namespace Core::Errors {

inline constexpr Common::ErrorCode NullLoader = 0xC10001;
inline constexpr Common::ErrorCode BrowserCreation = 0xC10004;

}  // namespace Core::Errors
