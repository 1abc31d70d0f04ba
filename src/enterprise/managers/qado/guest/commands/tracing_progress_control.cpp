/*
 * Reports each group's outcome to the trace and merges the context that Prepare later puts into
 * its result. A group's failure is traced here and not thrown, so the report alone does not end
 * the stage.
 */
#include "enterprise/managers/qado/guest/commands/tracing_progress_control.h"

#include "core/common/format_message.h"
#include "core/common/messages.h"
#include "core/common/trace.h"
#include "enterprise/managers/app_backup/guest/archive_index.h"
#include "enterprise/managers/app_backup/guest/errors.h"

namespace AppAware {
namespace {

constexpr Common::SourceFile kSource{"enterprise/managers/qado/guest/commands/prepare/addon"};

Common::String FormatTracingMessage(const std::string& group, const Common::Error& failure) {
  return Common::FormatMessage(Messages::GroupMetadataNotSaved,
                               {Common::FromUtf8(ShowName(group)), failure.Message()});
}

}  // namespace

void TracingProgressControl::OnGroupProcessed(const std::string& group,
                                              const Common::Error& result) {
  // Making the text is most of the work of a group's report.
  if (!Common::IsTraced(result ? Common::TraceLevel::FailedStep
                               : Common::TraceLevel::Information)) {
    return;
  }
  // The levels used below must match those tested above, or a wanted report would be lost.
  if (result) {
    // The line is the constant 43 and not __LINE__, so the reported place stays the same when this
    // file changes.
    Common::Error error(Errors::GroupNotSaved, FormatTracingMessage(group, result),
                        kSource.At("OnGroupProcessed", 43));
    Common::TraceError(Common::TraceLevel::FailedStep, error.SetSubError(result));
  } else {
    const auto text =
        Common::FormatMessageOneArg(Messages::GroupMetadataSaved, ShowName(group).c_str());
    Common::TraceText(Common::TraceLevel::Information, kTraceModule, 0, text.c_str());
  }
}

void TracingProgressControl::AddAdditionalContext(const AdditionalContext& entries) {
  // The last value for a key wins: a=1 and then a=2 leaves a=2, and keys that `entries` lacks stay
  // as they are.
  for (const auto& [key, value] : entries) context_.insert_or_assign(key, value);
}

}  // namespace AppAware
