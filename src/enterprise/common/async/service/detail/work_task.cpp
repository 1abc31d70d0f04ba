/*
 * Wraps a Work in an object that is both the pool's task and its completion handler. The object
 * holds a reference to itself from submission until Completed, where an error from the pool takes
 * precedence over the work's own result.
 */
#include "enterprise/common/async/service/detail/work_task.h"

#include <utility>

namespace Async::Detail {
namespace {

class WorkTask final : public ThreadTask, public ActionHandler {
 public:
  WorkTask(Work& work, std::shared_ptr<Work> shared_work, ActionHandler& handler)
      : work_(work), shared_work_(std::move(shared_work)), handler_(handler) {}

  static std::shared_ptr<Job> Submit(const std::shared_ptr<WorkTask>& task, ThreadPool& pool) {
    // Set before Execute, since Completed may run on a pool thread before Execute returns.
    task->self_ = task;
    try {
      return pool.Execute(task, *task);
    } catch (...) {
      // Without this, a refused task would keep itself alive for good.
      task->self_.reset();
      throw;
    }
  }

  void Run() override { result_ = work_.Execute(); }
  void Cancel() override { work_.Cancel(); }

  void Completed(const Common::Error& error) override {
    // The local reference keeps the object alive until the handler has returned.
    const std::shared_ptr<WorkTask> self = std::move(self_);
    handler_.Completed(error ? error : result_);
  }

 private:
  std::shared_ptr<WorkTask> self_;  // The pool does not own its handlers.
  Work& work_;
  const std::shared_ptr<Work> shared_work_;
  ActionHandler& handler_;
  Common::Error result_;
};

}  // namespace

std::shared_ptr<Job> SubmitWork(ThreadPool& pool, Work& work, ActionHandler& handler) {
  return WorkTask::Submit(std::make_shared<WorkTask>(work, nullptr, handler), pool);
}

std::shared_ptr<Job> SubmitWork(ThreadPool& pool, std::shared_ptr<Work> work,
                                ActionHandler& handler) {
  Work& borrowed = *work;
  return WorkTask::Submit(std::make_shared<WorkTask>(borrowed, std::move(work), handler), pool);
}

}  // namespace Async::Detail
