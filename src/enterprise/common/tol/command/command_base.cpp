#include "enterprise/common/tol/command/command_base.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <utility>

#include "core/common/error_kind.h"
#include "core/common/format_message.h"
#include "core/common/messages.h"
#include "core/common/scope_exit.h"
#include "core/common/trace.h"
#include "enterprise/common/async/job.h"
#include "enterprise/common/por/const_data_accessor.h"
#include "enterprise/common/por/copy.h"
#include "enterprise/common/por/unit_factory.h"
#include "enterprise/common/por/utils.h"
#include "enterprise/common/runtime/component_registry.h"
#include "enterprise/common/tol/command/activity_context_stub.h"
#include "enterprise/common/tol/command/cancel_handler_scope.h"
#include "enterprise/common/tol/command/command_result.h"
#include "enterprise/common/tol/command/lock_batch.h"
#include "enterprise/common/tol/command/source.h"
#include "enterprise/common/tol/errors.h"
#include "enterprise/common/tol/names.h"

namespace Tol {
namespace {

constexpr char kSpecific[] = "Specific";

template <class Interface>
Interface& GetComponent(ActivityContext& context) {
  return Runtime::ComponentManagerRef::Dereference(context.GetComponentManager())
      .GetInterface<Interface>();
}

bool IsPassedThrough(const Common::Error& error) {
  return std::any_of(std::begin(Errors::PassedThrough), std::end(Errors::PassedThrough),
                     [&](Common::ErrorCode code) { return error.Contains(code); });
}

}  // namespace

class CommandBase::CommandCancelHandler final : public CancelHandler {
 public:
  explicit CommandCancelHandler(CommandBase& command) : command_(command) {}

  bool IsCancelled() const { return cancelled_; }

  Common::Error Cancel(const Common::Error&) override {
    cancelled_ = true;
    try {
      for (const auto& job : TakePendingJobs()) job->Cancel();
      command_.OnCancel();
    } catch (const Common::Error& error) {
      return error;
    }
    return {};
  }

 private:
  std::list<std::shared_ptr<Async::Job>> TakePendingJobs() {
    const std::lock_guard lock(command_.mutex_);
    return std::exchange(command_.pending_jobs_, {});
  }

  CommandBase& command_;
  std::atomic<bool> cancelled_ = false;
};

CommandBase::CommandBase()
    : context_(&ActivityContextStub::Instance()),
      unit_factory_(&Por::GetDefaultUnitFactory()),
      cancel_handler_(std::make_shared<CommandCancelHandler>(*this)) {
  cancel_handlers_.Push(*cancel_handler_);
}

CommandBase::~CommandBase() = default;

Common::Error CommandBase::Run(ActivityContext& context) {
  try {
    return RunInContext(context);
  } catch (const Common::Error& error) {
    // The run has left the cancel-handler stack, which waited for a cancellation under way. So an
    // error that a cancellation caused is always seen together with the cancelled mark.
    return MakeResult(error, context);
  }
}

CommandInfo CommandBase::GetInfo() const {
  return {GetCommandId(), GetTitle(), GetDescription(), ResetSpecific(GetInfoDetails())};
}

Common::String CommandBase::GetTitle() const { return {}; }
std::shared_ptr<Por::Construction::Unit> CommandBase::GetRunDetails() const { return nullptr; }
std::shared_ptr<Por::Construction::Unit> CommandBase::GetInfoDetails() const { return nullptr; }
void CommandBase::DeclareLinks(Runtime::LinkDefinition&) {}
void CommandBase::OnBeforeRun() {}
bool CommandBase::IsBusiness() const { return true; }
void CommandBase::DeclareLocks(LockList&) {}
Por::Construction::UnitFactory* CommandBase::GetUnitFactory() const { return unit_factory_; }
void CommandBase::OnCancel() {}

void CommandBase::AddPendingJob(std::shared_ptr<Async::Job> job) {
  const std::lock_guard lock(mutex_);
  pending_jobs_.push_back(std::move(job));
}

Common::Error CommandBase::RunInContext(ActivityContext& context) {
  const Common::ScopeExit restore_context(
      [this, previous = std::exchange(context_, &context)] { context_ = previous; });

  OnBeforeRun();
  if (auto details = GetRunDetails()) context.SetDetails(ResetSpecific(std::move(details)));
  FillMachineLinks();

  const CancelHandlerScope cancel_scope(context, cancel_handlers_);
  const std::unique_ptr<LockBatch> locks = CreateLockBatch();
  if (cancel_handler_->IsCancelled()) return MakeCancelledResult(GetCommandId(), context);
  if (const Common::Error error = Execute(context)) error.Throw();
  return {};
}

void CommandBase::FillMachineLinks() {
  links_ = CollectMachineLinks(GetComponent<Runtime::ConnectivityProvider>(*context_),
                               [this](Runtime::LinkDefinition& links) { DeclareLinks(links); });
}

std::unique_ptr<CommandBase::LockBatch> CommandBase::CreateLockBatch() {
  auto batch =
      std::make_unique<LockBatch>(GetComponent<Locking::LockManager>(*context_), cancel_handlers_);
  DeclareLocks(*batch);
  batch->Acquire();
  return batch;
}

Common::Error CommandBase::MakeResult(const Common::Error& error, ActivityContext& context) const {
  if (error.Contains(Errors::Cancelled)) return error;
  if (cancel_handler_->IsCancelled()) {
    return MakeCancelledResult(GetCommandId(), context).SetSubError(error);
  }
  if (IsPassedThrough(error)) return error;
  return MakeFailResult(GetCommandId(), GetTitle(), context).SetSubError(error);
}

std::shared_ptr<Por::Construction::Unit> CommandBase::ResetSpecific(
    std::shared_ptr<Por::Construction::Unit> details) const {
  if (Por::ConstDataAccessor(details.get()).Child(kSpecific).IsValid()) return details;
  if (details && !Por::Util::IsComposite(*details)) {
    Common::TraceError(Common::TraceLevel::Diagnostic,
                       Common::MakeTraceLevelError(
                           Errors::IncorrectDetails,
                           Common::FormatMessage(Messages::IncorrectDetails, {GetDescription()}),
                           kCommandSource.At("ResetSpecific", 821)));
    return details;
  }

  Por::Construction::UnitFactory& factory = *GetUnitFactory();
  Por::UnitPtr copy = details ? Por::Util::CopyUnit(*details, factory) : factory.CreateComposite();
  const Common::String category = IsBusiness() ? Category::kBusiness : Category::kInfrastructural;
  Por::Util::AddProperty(*copy, kSpecific, factory.CreateString(category), factory);
  return copy;
}

}  // namespace Tol
