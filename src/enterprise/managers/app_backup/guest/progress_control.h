#pragma once

#include <map>
#include <string>

#include "core/common/error.h"
#include "core/common/text.h"

namespace AppAware {

using AdditionalContext = std::map<Common::String, Common::String>;

// Receives a plug-in's reports while it gathers metadata. For one thread at a time.
class ProgressControl {
 public:
  virtual ~ProgressControl() = default;

  // `result` is no error when the group's metadata was saved. A failure does not stop the stage.
  virtual void OnGroupProcessed(const std::string& group, const Common::Error& result) = 0;

  // Adds to the stage's result. All plug-ins share the keys, and the last value of a key wins.
  virtual void AddAdditionalContext(const AdditionalContext& entries) = 0;
};

}  // namespace AppAware
