#pragma once

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/text.h"
#include "enterprise/common/tol/command/activity_context.h"

// The errors with which a run ends. Each has the field "CommandID", and no cause yet.
namespace Tol {

// Errors::CancelledByUser with "UserName", or Errors::Cancelled when the user cannot tell the name.
Common::Error MakeCancelledResult(const Common::Guid& command_id, ActivityContext& context);

// Errors::CommandFailed, with "AgentName" when the activity has data. Throws when the name in that
// data is no text.
Common::Error MakeFailResult(const Common::Guid& command_id, const Common::String& title,
                             ActivityContext& context);

}  // namespace Tol
