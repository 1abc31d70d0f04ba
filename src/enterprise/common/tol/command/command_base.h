#pragma once

#include <list>
#include <memory>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/mutex.h"
#include "core/common/text.h"
#include "enterprise/common/por/unit.h"
#include "enterprise/common/runtime/link_definition.h"
#include "enterprise/common/tol/command/activity_context.h"
#include "enterprise/common/tol/command/cancel_handler_stack.h"
#include "enterprise/common/tol/command/command.h"
#include "enterprise/common/tol/command/lock_list.h"
#include "enterprise/common/tol/command/machine_links.h"

namespace Async {
class Job;
}

namespace Por::Construction {
class UnitFactory;
}

namespace Tol {

// The protocol around every command's logic.
//
// A command runs on one thread at a time, and may run again. It is cancelled through its context,
// from any thread, and stays cancelled for the rest of its life.
class CommandBase : public virtual Command {
 public:
  ~CommandBase() override;

  // Reports the details, collects the links, waits for the locks and calls Execute unless the
  // command has been cancelled. A Common::Error from any of these is returned, as the cause of a
  // cancelled or failed result unless it is such an outcome already.
  //
  // Other exceptions pass through, as does an error met while the result is worded. The locks and
  // the context are let go in every case.
  Common::Error Run(ActivityContext& context) override;
  CommandInfo GetInfo() const override;

  virtual Common::String GetDescription() const = 0;
  virtual Common::Guid GetCommandId() const = 0;
  virtual Common::String GetTitle() const;

 protected:
  CommandBase();

  // Composites, to which the category is added as "Specific" unless they have that already.
  virtual std::shared_ptr<Por::Construction::Unit> GetRunDetails() const;
  virtual std::shared_ptr<Por::Construction::Unit> GetInfoDetails() const;
  // The logic. It may return its error or throw it.
  virtual Common::Error Execute(ActivityContext& context) = 0;
  virtual void DeclareLinks(Runtime::LinkDefinition& links);
  virtual void OnBeforeRun();
  // Chooses the category: "Business", as by default, or "Infrastructural".
  virtual bool IsBusiness() const;
  virtual void DeclareLocks(LockList& locks);
  virtual Por::Construction::UnitFactory* GetUnitFactory() const;
  // Called on the cancelling thread.
  virtual void OnCancel();

  // The context of the run, or the stub outside of one.
  ActivityContext& GetActivityContext() const { return *context_; }

  // The links that the latest run declared.
  const MachineLinks& GetMachineLinks() const { return links_; }

  // Has the command's next cancellation cancel `job` too. Any thread may call it.
  void AddPendingJob(std::shared_ptr<Async::Job> job);

 private:
  class CommandCancelHandler;
  class LockBatch;

  Common::Error RunInContext(ActivityContext& context);
  void FillMachineLinks();
  std::unique_ptr<LockBatch> CreateLockBatch();
  Common::Error MakeResult(const Common::Error& error, ActivityContext& context) const;
  std::shared_ptr<Por::Construction::Unit> ResetSpecific(
      std::shared_ptr<Por::Construction::Unit> details) const;

  ActivityContext* context_;
  MachineLinks links_;
  Por::Construction::UnitFactory* const unit_factory_;
  const std::shared_ptr<CommandCancelHandler> cancel_handler_;
  CancelHandlerStack cancel_handlers_;
  Common::Mutex mutex_;  // Guards the pending jobs.
  std::list<std::shared_ptr<Async::Job>> pending_jobs_;
};

}  // namespace Tol
