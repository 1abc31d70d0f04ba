#pragma once

#include <array>
#include <memory>
#include <string>

#include "enterprise/common/async/service/debug_tool.h"
#include "enterprise/common/async/service/detail/stack_service.h"
#include "enterprise/common/async/service/stack.h"

namespace Async::Detail {

// The stack that is handed out while tracking is off.
class NullStack final : public Stack, public std::enable_shared_from_this<NullStack> {
 public:
  int FrameCount() const override { return 0; }
  std::string FrameText(int) const override { return "not supported"; }
  std::string Trace() const override { return "Stack unwinding is not supported."; }
  std::shared_ptr<Stack> SharedFromThis() override { return shared_from_this(); }
  std::shared_ptr<Stack> Parent() const override { return nullptr; }
  bool IsDelivery() const override { return false; }
};

// Records the frames of the thread that creates it and links to that thread's current stack. One
// made during a delivery skips the deliveries before it, which would otherwise chain without end.
class StackLogic final : public Stack,
                         public std::enable_shared_from_this<StackLogic>,
                         private Test::Stack::StackCollector {
 public:
  // `service` may be null. `debug_tool` must outlive the stack.
  StackLogic(const StackService* service, const Test::Stack::DebugTool& debug_tool);

  int FrameCount() const override { return frame_count_; }
  std::string FrameText(int index) const override;
  std::string Trace() const override;
  void Reserved5() const override { Reserved9(); }
  std::shared_ptr<Stack> SharedFromThis() override { return shared_from_this(); }
  std::shared_ptr<Stack> Parent() const override { return parent_; }
  bool IsDelivery() const override { return delivery_; }

 private:
  static constexpr int kMaxFrames = 255;

  virtual void Reserved9() const {}

  void BuildTrace(const StackService* service);
  void Store(const void* const* addresses, int count) override;

  const Test::Stack::DebugTool& debug_tool_;
  int frame_count_ = 0;
  std::array<const void*, kMaxFrames + 1> frames_{};  // Ends with a null.
  bool delivery_ = false;
  int skipped_deliveries_ = 0;
  std::shared_ptr<Stack> parent_;
};

}  // namespace Async::Detail
