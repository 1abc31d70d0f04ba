#pragma once

#include <memory>

#include "core/common/tls.h"
#include "enterprise/common/async/service/debug_tool.h"
#include "enterprise/common/async/service/stack.h"

namespace Async::Detail {

// Hands out stacks, and knows for each thread the stack of the work that it runs and whether it is
// delivering a completion. Every thread sets and clears its own.
class StackService final : public Async::StackService {
 public:
  explicit StackService(bool tracking_enabled = false) : tracking_enabled_(tracking_enabled) {}
  ~StackService() override;

  bool IsTrackingEnabled() const override { return tracking_enabled_; }
  std::shared_ptr<Stack> CreateStack() override;
  const Test::Stack::DebugTool& GetDebugTool() const override { return debug_tool_; }

  // These two do not nest. `stack` must live until it is cleared.
  void SetCurrentStack(Stack* stack);
  void ClearCurrentStack();
  bool HasCurrentStack() const;
  // Null without tracking.
  std::shared_ptr<Stack> GetCurrentStackShared() const;

  void BeginDelivery();
  void EndDelivery();
  bool IsInDelivery() const;

 private:
  Stack* CurrentStack() const;

  const Test::Stack::InvalidDebugTool debug_tool_;
  const bool tracking_enabled_;
  const Common::Tls::Key current_stack_ = Common::Tls::Alloc();
  const Common::Tls::Key in_delivery_ = Common::Tls::Alloc();  // Any value but null means yes.
};

}  // namespace Async::Detail
