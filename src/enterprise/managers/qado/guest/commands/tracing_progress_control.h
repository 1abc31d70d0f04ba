#pragma once

#include <string>

#include "enterprise/managers/app_backup/guest/progress_control.h"

namespace AppAware {

// Traces each group's outcome and collects the additional context for the stage's result. A group's
// name is shown as ShowName does, so that a zero or a byte that is not UTF-8 shows as itself.
class TracingProgressControl final : public ProgressControl {
 public:
  void OnGroupProcessed(const std::string& group, const Common::Error& result) override;
  void AddAdditionalContext(const AdditionalContext& entries) override;

  const AdditionalContext& Context() const { return context_; }

 private:
  AdditionalContext context_;
};

}  // namespace AppAware
