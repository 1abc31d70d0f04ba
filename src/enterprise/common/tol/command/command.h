#pragma once

#include <memory>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/non_copyable.h"
#include "core/common/text.h"
#include "enterprise/common/por/unit.h"
#include "enterprise/common/tol/command/activity_context.h"

namespace Tol {

struct CommandInfo {
  Common::Guid Id;
  Common::String Title;
  Common::String Description;
  std::shared_ptr<Por::Construction::Unit> Details;
};

// What the agent runs for one request.
class Command : Common::NonCopyable {
 public:
  virtual ~Command() = default;

  // Blocks until the command is done. On success its result, if any, has gone to the context.
  virtual Common::Error Run(ActivityContext& context) = 0;
  virtual CommandInfo GetInfo() const = 0;
};

}  // namespace Tol
