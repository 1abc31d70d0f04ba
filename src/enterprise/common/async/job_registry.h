#pragma once

#include <list>
#include <memory>
#include <utility>

#include "core/common/error.h"
#include "core/common/mutex.h"
#include "core/common/non_copyable.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/base_job.h"
#include "enterprise/common/async/descriptive_entity.h"
#include "enterprise/common/async/job.h"
#include "enterprise/common/async/job_control.h"

namespace Async {
namespace Detail {

// Remembers every action started through it until that action has completed, so that its owner can
// shut down in order. Any thread may call it; no action or handler is called under its lock.
//
// It must have been shut down before it is destroyed, which the shutdown's handler may do.
class JobRegistryBase : Common::NonCopyable {
 public:
  // One running action: its handler and its job at once.
  class ExecutionRecord : public ActionHandler, public BaseJob {
   public:
    explicit ExecutionRecord(JobRegistryBase& registry) : registry_(registry) {}

    void Completed(const Common::Error& error) override;
    void Cancel() override { control_.Cancel(); }

   private:
    friend JobRegistryBase;
    using List = std::list<std::shared_ptr<ExecutionRecord>>;

    virtual void ForwardCompletion(const Common::Error& error) = 0;

    JobRegistryBase& registry_;
    List::iterator node_;
    JobControl control_;
    bool rejected_ = false;
  };

  // Failures are wrapped in the description of `owner`, which must outlive the registry.
  explicit JobRegistryBase(DescriptiveEntity& owner);
  ~JobRegistryBase();

  // Starts `action` on the calling thread and answers the record as its job. Once a shutdown has
  // begun, the record completes at once with Errors::RegistryStopping as the cause.
  std::shared_ptr<Job> Perform(Action& action, const std::shared_ptr<ExecutionRecord>& record);

  // Refuses further actions, cancels the running ones if `hard`, and completes `handler` after the
  // last of them. A second shutdown fails at once and has no job.
  std::shared_ptr<Job> Shutdown(ActionHandler& handler, bool hard);

 private:
  class ShutdownJob;

  bool Admit(const std::shared_ptr<ExecutionRecord>& record);
  void RecordCompleted(ExecutionRecord::List::iterator node);

  DescriptiveEntity& owner_;
  Common::Mutex mutex_;
  ExecutionRecord::List records_;  // In the order of performing; a shutdown takes them over.
  bool shutting_down_ = false;
  // Made in advance: destructors shut registries down, and cannot fail for want of memory.
  const std::shared_ptr<ShutdownJob> shutdown_job_;
};

}  // namespace Detail

// A registry that hands each completion, with the action's payload, to a completion handler.
template <class Payload>
class JobRegistry : public Detail::JobRegistryBase {
 public:
  class CompletionHandler : Common::NonCopyable {
   public:
    virtual ~CompletionHandler() = default;

    // A Common::Error that it throws is traced.
    virtual void Completed(const Common::Error& error, const Payload& payload) = 0;
  };

  class ClientExecutionRecord final : public ExecutionRecord {
   public:
    ClientExecutionRecord(JobRegistryBase& registry, Payload payload, CompletionHandler& handler)
        : ExecutionRecord(registry), payload_(std::move(payload)), handler_(handler) {}

   private:
    void ForwardCompletion(const Common::Error& error) override {
      handler_.Completed(error, payload_);
    }

    const Payload payload_;
    CompletionHandler& handler_;
  };

  using JobRegistryBase::JobRegistryBase;

  // `handler` must outlive the action.
  std::shared_ptr<Job> Perform(Action& action, Payload payload, CompletionHandler& handler) {
    return JobRegistryBase::Perform(
        action, std::make_shared<ClientExecutionRecord>(*this, std::move(payload), handler));
  }

  using JobRegistryBase::Shutdown;
  std::shared_ptr<Job> Shutdown(ActionHandler& handler) { return Shutdown(handler, /*hard=*/true); }
};

}  // namespace Async
