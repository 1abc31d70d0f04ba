/*
 * Drops completions that are not reportable failures and passes the rest, through the decorator if
 * one is set, to Handle, which the debug variant implements as a trace.
 */
#include "enterprise/common/async/error_decorating_handler.h"

#include "core/common/trace.h"
#include "enterprise/common/async/error.h"

namespace Async {

void ErrorDecoratingHandler::Completed(const Common::Error& error) {
  if (IsReportable(error)) Handle(decorator_ ? decorator_(error) : error);
}

void DebugTracingHandler::Handle(const Common::Error& error) {
  TraceFailure(Common::TraceLevel::Diagnostic, error);
}

}  // namespace Async
