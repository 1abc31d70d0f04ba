#pragma once

#include "core/common/error.h"

namespace Por::Util {

// The order of two errors, as -1, 0 or +1: by code, then by cause, then by the names and values of
// their fields. Messages and locations take no part. The chains may be of any length.
int CompareErrors(const Common::Error& a, const Common::Error& b);

}  // namespace Por::Util
