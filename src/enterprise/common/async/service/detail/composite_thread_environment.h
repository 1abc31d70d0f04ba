#pragma once

#include <memory>
#include <vector>

#include "enterprise/common/async/service/thread_environment.h"

namespace Async::Detail {

// Several environments as one. Every operation, Leave too, visits them in their order.
class CompositeThreadEnvironment final : public ThreadEnvironment {
 public:
  using Elements = std::vector<std::shared_ptr<ThreadEnvironment>>;

  explicit CompositeThreadEnvironment(Elements elements);

  void Apply() override;
  void Leave() override;
  void Restore() override;
  std::shared_ptr<ThreadEnvironment> Capture() override;

 private:
  const Elements elements_;
};

// Owns the registered accessors, and is one accessor for all of them.
class CompositeThreadEnvironmentRegistry final : public ThreadEnvironmentRegistry,
                                                 public ThreadEnvironmentAccessor {
 public:
  void Register(std::unique_ptr<ThreadEnvironmentAccessor> accessor) override;
  std::shared_ptr<ThreadEnvironment> Capture() override;

 private:
  std::vector<std::unique_ptr<ThreadEnvironmentAccessor>> accessors_;
};

}  // namespace Async::Detail
