#include "enterprise/common/async/service/detail/stack_service.h"

#include "core/common/safe_assert.h"
#include "enterprise/common/async/service/detail/stack_logic.h"

namespace Async::Detail {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/async/service/detail/stack_service"};

constexpr char kNoStackExpected[] =
    R"(ParentStack.Get() == 0 && "Stack tracking logic is broken.")";
constexpr char kStackExpected[] = R"(ParentStack.Get() != 0 && "Stack tracking logic is broken.")";

}  // namespace

StackService::~StackService() {
  Common::Tls::Free(in_delivery_);
  Common::Tls::Free(current_stack_);
}

std::shared_ptr<Stack> StackService::CreateStack() {
  if (tracking_enabled_) return std::make_shared<StackLogic>(this, debug_tool_);
  return std::make_shared<NullStack>();
}

void StackService::SetCurrentStack(Stack* stack) {
  if (HasCurrentStack()) Common::SafeAssert(kNoStackExpected, kSource, 64);
  Common::Tls::SetValue(current_stack_, stack);
}

void StackService::ClearCurrentStack() {
  if (!HasCurrentStack()) Common::SafeAssert(kStackExpected, kSource, 70);
  Common::Tls::SetValue(current_stack_, nullptr);
}

bool StackService::HasCurrentStack() const { return CurrentStack() != nullptr; }

std::shared_ptr<Stack> StackService::GetCurrentStackShared() const {
  if (!tracking_enabled_) return nullptr;
  if (Stack* const stack = CurrentStack()) return stack->SharedFromThis();
  Common::SafeAssert(kStackExpected, kSource, 79);
  return nullptr;
}

Stack* StackService::CurrentStack() const {
  return static_cast<Stack*>(Common::Tls::GetValue(current_stack_));
}

void StackService::BeginDelivery() { Common::Tls::SetValue(in_delivery_, this); }
void StackService::EndDelivery() { Common::Tls::SetValue(in_delivery_, nullptr); }
bool StackService::IsInDelivery() const { return Common::Tls::GetValue(in_delivery_) != nullptr; }

}  // namespace Async::Detail
