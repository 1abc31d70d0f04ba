#include "enterprise/common/async/service/detail/stack_logic.h"

#include <algorithm>

namespace Async::Detail {
namespace {

// The frames of the tracking itself.
constexpr int kFramesToSkip = 4;

}  // namespace

StackLogic::StackLogic(const StackService* service, const Test::Stack::DebugTool& debug_tool)
    : debug_tool_(debug_tool) {
  BuildTrace(service);
}

void StackLogic::BuildTrace(const StackService* service) {
  if (service) {
    delivery_ = service->IsInDelivery();
    if (service->HasCurrentStack()) parent_ = service->GetCurrentStackShared();
  }
  while (delivery_ && parent_ && parent_->IsDelivery()) {
    ++skipped_deliveries_;
    parent_ = parent_->Parent();
  }
  debug_tool_.CollectStack(kFramesToSkip, kMaxFrames, *this);
}

void StackLogic::Store(const void* const* addresses, int count) {
  frame_count_ = addresses ? std::clamp(count, 0, kMaxFrames) : 0;
  std::copy_n(addresses, frame_count_, frames_.begin());
  frames_[frame_count_] = nullptr;
}

std::string StackLogic::FrameText(int index) const {
  if (index < 0 || index >= frame_count_) return "frame out of range";
  return debug_tool_.GetSymbolDatabase().GetSymbolText(frames_[index]);
}

std::string StackLogic::Trace() const {
  std::string trace;
  for (int index = 0; index < frame_count_; ++index) trace += FrameText(index) + '\n';
  if (skipped_deliveries_ != 0) {
    trace +=
        "<-- Async (" + std::to_string(skipped_deliveries_) + ") completion delivery skipped -->\n";
  }
  if (parent_) trace += "<-- Async action thread detach here -->\n" + parent_->Trace();
  return trace;
}

}  // namespace Async::Detail
