#pragma once

#include <functional>
#include <utility>

#include "core/common/error.h"
#include "enterprise/common/async/action.h"

namespace Async {

// A handler that cares for reportable failures only (see IsReportable).
class ErrorDecoratingHandler : public ActionHandler {
 public:
  using Decorator = std::function<Common::Error(const Common::Error&)>;

  // A failure passes through `decorator`, if there is one, on its way to Handle.
  explicit ErrorDecoratingHandler(Decorator decorator = {}) : decorator_(std::move(decorator)) {}

  void Completed(const Common::Error& error) override;

 private:
  virtual void Handle(const Common::Error& error) = 0;

  const Decorator decorator_;
};

// Traces them as diagnostics. Any thread may complete it, any number of times.
class DebugTracingHandler final : public ErrorDecoratingHandler {
 public:
  using ErrorDecoratingHandler::ErrorDecoratingHandler;

 private:
  void Handle(const Common::Error& error) override;
};

}  // namespace Async
