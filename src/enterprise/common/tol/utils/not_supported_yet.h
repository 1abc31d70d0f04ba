#pragma once

#include "core/common/error.h"

namespace Tol {

Common::Error NotSupportedYet();

}  // namespace Tol
