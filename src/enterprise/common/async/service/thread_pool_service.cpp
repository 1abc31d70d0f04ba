/*
 * Assembles the module's single service and forwards each call to the part that handles it. Work
 * and scheduled actions use one pool and deliveries another, both drawing threads from the same
 * system pool. This lets the destructor shut execution down first while completions can still be
 * delivered, then stop delivery, and then wait for the threads themselves. The accessors at the
 * end hand out the one static instance, guarded by a flag that outlives it.
 */
#include <atomic>
#include <memory>
#include <new>
#include <utility>

#include "core/common/trace.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/error_decorating_handler.h"
#include "enterprise/common/async/job_pool.h"
#include "enterprise/common/async/service/detail/completion_deliverer.h"
#include "enterprise/common/async/service/detail/composite_thread_environment.h"
#include "enterprise/common/async/service/detail/events_dispatcher.h"
#include "enterprise/common/async/service/detail/execution_service.h"
#include "enterprise/common/async/service/detail/stack_service.h"
#include "enterprise/common/async/service/detail/thread_pool.h"
#include "enterprise/common/async/service/detail/two_phase_metronome.h"
#include "enterprise/common/async/service/detail/work_task.h"
#include "enterprise/common/async/service/service.h"
#include "enterprise/common/async/service/system_thread_pool.h"
#include "enterprise/common/async/waiting_handler.h"

namespace Async {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/async/service/thread_pool_service"};

// Initialised at compile time and trivially destroyed, so TryGetService can read it before the
// service is built and after it is gone.
constinit std::atomic<bool> service_stopped = false;

class ServiceJobPool final : public JobPool {
 public:
  // Bases are built before members, so JobPool receives the address of a handler that is not
  // constructed yet and must not call it from its constructor.
  ServiceJobPool()
      : JobPool(kSource.At("ServiceJobPool", 49), "Async service job pool.", &tracing_handler_) {}

 private:
  DebugTracingHandler tracing_handler_;
};

class ThreadPoolService final : public Service {
 public:
  ~ThreadPoolService() override {
    StopExecution();
    StopDelivery();
    system_pool_.WaitForThreads();
    metronome_provider_.Stop();
    // Set only after everything has stopped, so TryGetService still answers handlers that run
    // during the shutdown.
    service_stopped = true;
  }

  std::shared_ptr<Job> SubmitWork(Work& work, ActionHandler& handler) override {
    return Detail::SubmitWork(work_pool_, work, handler);
  }
  std::shared_ptr<Job> SubmitSharedWork(std::shared_ptr<Work> work,
                                        ActionHandler& handler) override {
    return Detail::SubmitWork(work_pool_, std::move(work), handler);
  }

  void RegisterThreadEnvironment(std::unique_ptr<ThreadEnvironmentAccessor> accessor) override {
    environments_.Register(std::move(accessor));
  }
  std::shared_ptr<ThreadEnvironment> CaptureThreadEnvironment() override {
    return environments_.Capture();
  }
  ThreadEnvironmentAccessor& GetThreadEnvironmentAccessor() override { return environments_; }

  void DeliverCompletion(ActionHandler& handler, const Common::Error& error,
                         std::shared_ptr<ThreadEnvironment> environment) override {
    deliverer_.Deliver(handler, error, std::move(environment));
  }

  TimeoutService* GetTimeoutService() override {
    // The atomic flag changes and the pointer does not, so this may be called while another thread
    // runs StopDelivery.
    return delivery_running_ ? timeout_service_.get() : nullptr;
  }
  ExecutionService& GetExecutionService() override { return execution_service_; }
  StackService& GetStackService() override { return stack_service_; }
  ObserverRegistry& GetObserverRegistry() override { return dispatcher_; }
  SynchronizationCallbackStorage& GetSynchronizationCallbackStorage() override {
    return callbacks_;
  }
  MetronomeProvider& GetMetronomeProvider() override { return metronome_provider_; }

 private:
  template <class Part>
  static void ShutDown(Part& part) {
    // A failure is only traced, so the remaining parts are still stopped.
    TraceFailure(Common::TraceLevel::Diagnostic, ShutDownAndWait(part));
  }

  void StopExecution() {
    // The execution service goes first, as it is built on work_pool_ and its actions run there.
    ShutDown(execution_service_);
    ShutDown(work_pool_);
    timeout_service_->Stop();
  }

  // The timeout service is only withdrawn here, not deleted: a delivery may just have asked for it.
  void StopDelivery() {
    // Cleared before the delivery pool stops, so handlers that ask from here on get null instead
    // of a timeout service that has already stopped.
    delivery_running_ = false;
    job_pool_.HardShutdown();
    ShutDown(delivery_pool_);
  }

  std::atomic<bool> delivery_running_ = true;
  // Members are built in this order and destroyed in reverse, so the parts below can hold
  // references to those above for their whole lives.
  SystemThreadPool system_pool_;
  ServiceJobPool job_pool_;
  Detail::CompositeThreadEnvironmentRegistry environments_;
  Detail::StackService stack_service_;
  Detail::ServiceEventsDispatcher dispatcher_;
  Detail::ThreadPool work_pool_{system_pool_, environments_, stack_service_, dispatcher_};
  // A pool of its own, since deliveries are still accepted after StopExecution has shut work_pool_
  // down.
  Detail::ThreadPool delivery_pool_{system_pool_, environments_, stack_service_, dispatcher_};
  Detail::CompletionDeliverer deliverer_{delivery_pool_, job_pool_, stack_service_, environments_};
  Detail::ExecutionService execution_service_{work_pool_};
  const std::unique_ptr<TimeoutService> timeout_service_ = CreateTimeoutService(environments_);
  TlsSynchronizationCallbackStorage callbacks_;
  Detail::TwoPhaseMetronomeProvider metronome_provider_;
};

}  // namespace

Service& GetService() {
  // Concurrent first calls wait for a single construction, and the destructor, with its staged
  // stop, runs at exit.
  static ThreadPoolService service;
  return service;
}

Service* TryGetService() noexcept {
  try {
    // The flag is tested first, so that a service already destroyed is never handed out.
    return service_stopped ? nullptr : &GetService();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace Async
