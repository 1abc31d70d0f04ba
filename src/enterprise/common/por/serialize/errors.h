#pragma once

#include "core/common/error.h"

namespace Por::Errors {

inline constexpr Common::ErrorCode SerializationFailed = 0xFA0019;
inline constexpr Common::ErrorCode DeserializationFailed = 0xFA001A;

}  // namespace Por::Errors
