#pragma once

#include "core/common/error.h"
#include "core/common/trace.h"

namespace Tol {

// Runs a step of clean-up whose failure must not replace the outcome of the work before it. The
// error that `step` returns is traced.
template <class Step>
void CleanUp(Step step) noexcept {
  try {
    if (const Common::Error error = step()) {
      Common::TraceError(Common::TraceLevel::Diagnostic, error);
    }
  } catch (...) {
    // Out of memory, as a rule, and tracing needs memory too.
  }
}

}  // namespace Tol
