/*
 * Tracks the running actions of an owner so that a shutdown can wait for them. Perform admits a
 * record to the list and starts its control; the record's Completed forwards the result and then
 * calls RecordCompleted, which erases the record or, during a shutdown, counts it down. Shutdown
 * hands the whole list to the ShutdownJob, which completes its handler when the count reaches
 * zero. The mutex guards the list and shutting_down_, and is released before handlers or jobs are
 * called.
 */
#include "enterprise/common/async/job_registry.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>

#include "core/common/error_kind.h"
#include "core/common/messages.h"
#include "core/common/safe_assert.h"
#include "core/common/trace.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/operation_description.h"
#include "enterprise/common/async/safe_invoke.h"

namespace Async::Detail {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/async/job_registry"};

}  // namespace

class JobRegistryBase::ShutdownJob final : public BaseJob {
 public:
  EntityDescription Describe() const override {
    return {kSource.At("Describe", 107),
            Common::GetMessageText(hard_ ? Messages::RegistryHardShutdownJob
                                         : Messages::RegistrySoftShutdownJob)};
  }

  void Cancel() override {}

  // Under the registry's lock. The list never changes afterwards.
  void TakeOver(ExecutionRecord::List& records, ActionHandler& handler, bool hard) {
    records_.swap(records);
    handler_ = &handler;
    pending_ = records_.size();
    hard_ = hard;
  }

  void Start() {
    // The list is tested rather than pending_: records may have counted down to zero before Start
    // runs, and the handler would then be completed twice.
    if (records_.empty()) {
      handler_->Completed(Common::NoError);
    } else if (hard_) {
      // A record that completes inside Cancel only lowers pending_, so the loop needs no lock.
      for (const auto& record : records_) record->Cancel();
    }
  }

  void CountDown() {
    if (--pending_ == 0) handler_->Completed(Common::NoError);
  }

  bool IsPending() const { return pending_ != 0; }

 private:
  ExecutionRecord::List records_;
  ActionHandler* handler_ = nullptr;
  std::atomic<std::uint64_t> pending_ = 0;
  bool hard_ = false;
};

void JobRegistryBase::ExecutionRecord::Completed(const Common::Error& error) {
  const DebugTraceTextDescription description(
      Errors::CompletionException, Messages::ExceptionInCompletion,
      Messages::StdExceptionInCompletion, Messages::UnknownExceptionInCompletion,
      kSource.At("Completed", 59));
  const auto forward = [&] {
    TraceFailure(Common::TraceLevel::HandledFailure,
                 SafeInvoke([&] { ForwardCompletion(error); }, description));
  };
  // A record that stayed behind would hold up a shutdown for ever.
  TryFinally(forward, [this] {
    if (!rejected_) registry_.RecordCompleted(node_);
  });
}

JobRegistryBase::JobRegistryBase(DescriptiveEntity& owner)
    : owner_(owner), shutdown_job_(std::make_shared<ShutdownJob>()) {}

JobRegistryBase::~JobRegistryBase() {
  const std::lock_guard lock(mutex_);
  // An owner whose constructor throws has had no chance to shut down, and no need.
  const bool unused_and_unwinding = records_.empty() && std::uncaught_exceptions() > 0;
  // A registry that was never shut down asserts even when idle; after a shutdown, the count must
  // have reached zero.
  if (shutting_down_ ? shutdown_job_->IsPending() : !unused_and_unwinding) {
    Common::SafeAssert(R"(assertValue || !"~JobRegistryBase without Shutdown")", kSource, 134);
  }
}

std::shared_ptr<Job> JobRegistryBase::Perform(Action& action,
                                              const std::shared_ptr<ExecutionRecord>& record) {
  if (Admit(record)) {
    // An action that throws a foreign exception ends without Completed, so this callback takes its
    // record off the books instead.
    record->control_.Perform(action, record.get(), &owner_, [this, &record](const Common::Error&) {
      RecordCompleted(record->node_);
    });
  } else {
    // A rejected record was given no node_, so its Completed must not try to remove it.
    record->rejected_ = true;
    record->Completed(
        WithCause(MakeDescriptionError(owner_.Describe()),
                  Common::Error(Errors::RegistryStopping, Messages::RegistryBeingStopped,
                                kSource.At("Perform", 163))));
  }
  return record;
}

bool JobRegistryBase::Admit(const std::shared_ptr<ExecutionRecord>& record) {
  const std::lock_guard lock(mutex_);
  // Shutdown sets the flag under the same lock, so a record is either in the list it takes over or
  // refused here.
  if (shutting_down_) return false;
  record->node_ = records_.insert(records_.end(), record);
  return true;
}

void JobRegistryBase::RecordCompleted(ExecutionRecord::List::iterator node) {
  // Released last and outside the lock: it may be what keeps the record and its payload alive.
  const std::shared_ptr<ExecutionRecord> record = *node;

  std::unique_lock lock(mutex_);
  if (!shutting_down_) {
    records_.erase(node);
    return;
  }
  // Once the count is zero, the handler may let the owner destroy the registry. The local
  // reference keeps the job alive through that call, and the mutex is released beforehand.
  const std::shared_ptr<ShutdownJob> shutdown = shutdown_job_;
  lock.unlock();
  shutdown->CountDown();
}

std::shared_ptr<Job> JobRegistryBase::Shutdown(ActionHandler& handler, bool hard) {
  std::unique_lock lock(mutex_);
  if (std::exchange(shutting_down_, true)) {
    lock.unlock();
    return CompleteSynchronously(
        handler, Common::MakeTraceLevelError(Errors::InvalidResult, Messages::AlreadyBeingCanceled,
                                             kSource.At("Shutdown", 190)));
  }
  std::shared_ptr<ShutdownJob> shutdown = shutdown_job_;
  shutdown->TakeOver(records_, handler, hard);
  lock.unlock();

  shutdown->Start();
  return shutdown;
}

}  // namespace Async::Detail
