/*
 * Checks how stacks of asynchronous work are linked to the stack that was current when they were
 * created, and how a trace prints that chain. StackService keeps the current stack and the
 * delivery mark, and CreateStack reads both. StackLogic, tested directly with a debug tool that
 * delivers too many frames, holds the frames of one stack.
 */
#include "enterprise/common/async/service/detail/stack_service.h"

#include <string>

#include "doubles.h"
#include "enterprise/common/async/service/detail/stack_logic.h"
#include "support/trace_recorder.h"

namespace Async {
namespace {

constexpr std::string_view kDetach = "<-- Async action thread detach here -->\n";

// Makes the parent current just while the child is created. The calls must stay paired, because
// setting a stack over a current one, or clearing when there is none, is reported as an assertion.
std::shared_ptr<Stack> ChildOf(Detail::StackService& service,
                               const std::shared_ptr<Stack>& parent) {
  service.SetCurrentStack(parent.get());
  auto child = service.CreateStack();
  service.ClearCurrentStack();
  return child;
}

TEST(StackService, RecordsNothingWithoutTracking) {
  Detail::StackService service;
  const auto stack = ChildOf(service, service.CreateStack());
  EXPECT_EQ(stack->Trace(), "Stack unwinding is not supported.");
  EXPECT_EQ(stack->FrameText(3), "not supported");
  EXPECT_EQ(stack->Parent(), nullptr);
}

TEST(StackService, LinksHandOffsAndSkipsChainsOfDeliveries) {
  Detail::StackService service(/*tracking_enabled=*/true);
  const auto root = service.CreateStack();
  const auto work = ChildOf(service, root);
  // The frames add no text here, so one hand-off from root to work leaves just the detach marker.
  EXPECT_EQ(work->Trace(), kDetach);

  service.BeginDelivery();
  const auto first = ChildOf(service, work);
  const auto second = ChildOf(service, first);
  service.EndDelivery();
  // Both stacks were created inside the delivery, so second is linked past first to work, and the
  // trace counts one skipped delivery.
  EXPECT_EQ(second->Parent(), work);
  EXPECT_EQ(second->Trace(), "<-- Async (1) completion delivery skipped -->\n" +
                                 std::string(kDetach) + work->Trace());
  // Outside a delivery nothing is skipped, even though second itself was created in one.
  EXPECT_EQ(ChildOf(service, second)->Parent(), second);
}

TEST(StackService, ReportsBrokenBrackets) {
  const Testing::TraceRecorder traces;
  Detail::StackService service(/*tracking_enabled=*/true);
  const auto stack = service.CreateStack();
  service.ClearCurrentStack();
  EXPECT_EQ(service.GetCurrentStackShared(), nullptr);
  service.SetCurrentStack(stack.get());
  service.SetCurrentStack(stack.get());
  using testing::StartsWith;
  // In order, these come from clearing without a current stack, asking for it without one, and
  // setting a second one over the first.
  EXPECT_THAT(traces.Assertions(), ElementsAre(StartsWith("ParentStack.Get() != 0"),
                                               StartsWith("ParentStack.Get() != 0"),
                                               StartsWith("ParentStack.Get() == 0")));
}

class OvereagerDebugTool final : public ::Test::Stack::DebugTool {
  const ::Test::Stack::SymbolDatabase& GetSymbolDatabase() const override { return symbols_; }
  void CollectStack(int, int, ::Test::Stack::StackCollector& collector) const override {
    const void* const frames[300]{};
    collector.Store(frames, 300);
  }

  ::Test::Stack::InvalidSymbolDataBase symbols_;
};

TEST(StackLogic, KeepsAtMost255Frames) {
  const OvereagerDebugTool tool;
  const Detail::StackLogic stack(nullptr, tool);
  EXPECT_EQ(stack.FrameCount(), 255);
  // With 255 frames kept, the valid indexes are 0 to 254, so 255 is the first one beyond the end.
  // The null frames inside the range read "not available" instead.
  EXPECT_EQ(stack.FrameText(255), "frame out of range");
  EXPECT_EQ(stack.FrameText(-1), "frame out of range");
  EXPECT_THAT(stack.Trace(), testing::StartsWith("not available\nnot available\n"));
}

}  // namespace
}  // namespace Async
