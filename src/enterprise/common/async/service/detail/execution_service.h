#pragma once

#include <memory>

#include "core/common/error.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/descriptive_entity.h"
#include "enterprise/common/async/job.h"
#include "enterprise/common/async/job_registry.h"
#include "enterprise/common/async/service/detail/thread_pool.h"
#include "enterprise/common/async/service/execution_service.h"

namespace Async::Detail {

// Keeps executed actions in a registry of its own; scheduled ones belong to the pool.
class ExecutionService final
    : public Async::ExecutionService,
      private JobRegistry<std::shared_ptr<ActionHandler>>::CompletionHandler {
 public:
  // `pool` must outlive the service.
  explicit ExecutionService(ThreadPool& pool);

  std::shared_ptr<Job> Execute(Action& action, std::shared_ptr<ActionHandler> handler) override;
  std::shared_ptr<Job> Schedule(std::unique_ptr<Action> action, ActionHandler& handler) override;
  std::unique_ptr<Action> Detach(std::shared_ptr<Action> action) override;

  // Refuses further actions and cancels the executed ones. It must have completed before the
  // service is destroyed.
  std::shared_ptr<Job> Shutdown(ActionHandler& handler) { return registry_.Shutdown(handler); }

 private:
  void Completed(const Common::Error& error,
                 const std::shared_ptr<ActionHandler>& handler) override;

  ThreadPool& pool_;
  CommonDescriptiveEntity entity_;
  JobRegistry<std::shared_ptr<ActionHandler>> registry_{entity_};
};

}  // namespace Async::Detail
