#pragma once

#include <memory>
#include <string>

#include "core/common/error.h"
#include "core/common/line_tag.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/descriptive_entity.h"
#include "enterprise/common/async/job.h"
#include "enterprise/common/async/job_registry.h"

namespace Async {

// A named registry for actions that nobody needs to wait for. Any thread may call it.
//
// A completion goes to the action's own handler, or else to the default handler. With neither, a
// reportable failure is traced.
class JobPool : public JobRegistry<std::shared_ptr<ActionHandler>>::CompletionHandler {
 public:
  // `name` is UTF-8. `default_handler` may be null, and must outlive the pool's actions.
  JobPool(Common::LineTag location, const char* name, ActionHandler* default_handler);

  // Starts `action` on the calling thread. `handler` may be null.
  std::shared_ptr<Job> Perform(Action& action, std::shared_ptr<ActionHandler> handler);

  void Completed(const Common::Error& error,
                 const std::shared_ptr<ActionHandler>& handler) override;

  // Cancels the running actions and blocks until they have completed; a failure is traced. To be
  // called before the pool is destroyed.
  void HardShutdown();

 private:
  const std::string name_;
  CommonDescriptiveEntity entity_;
  JobRegistry<std::shared_ptr<ActionHandler>> registry_;
  ActionHandler* const default_handler_;
};

}  // namespace Async
