#pragma once

#include "core/common/line_tag.h"

namespace Tol {

// The location of everything that a run reports: its results, its locks and its links.
inline constexpr Common::SourceFile kCommandSource{"enterprise/common/tol/command/command"};

}  // namespace Tol
