#pragma once

#include <cstdint>
#include <vector>

#include "core/common/error.h"

namespace Testing {

// The fixed place where an error is made. Stored and logged errors carry it, so it does not follow
// the code when that moves.
struct ErrorSite {
  Common::Error error;
  Common::ErrorCode code;
  const char* file;
  const char* function;
  std::uint32_t line;  // 0 where the site has no fixed line.
};

// Each error's head has its site's code, file, function and line, and every tag is its file's own
// constant plus the line.
void ExpectErrorSites(const std::vector<ErrorSite>& sites);

}  // namespace Testing
