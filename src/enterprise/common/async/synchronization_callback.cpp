#include "enterprise/common/async/synchronization_callback.h"

#include "core/common/module_lifetime.h"
#include "enterprise/common/async/service/service.h"

namespace Async {
namespace {

COMMON_MODULE_LIFETIME TlsSynchronizationCallbackStorage spare_storage;

}  // namespace

void SynchronizationCallback::Notify(std::uint64_t argument) {
  for (SynchronizationCallback* node = this; node; node = node->GetPrevious()) {
    ++node->visits_;
    if (node->suppression_ > 0 || node->OnBeforeWait(argument)) return;
  }
}

void SynchronizationCallback::AdjustSuppression(std::int32_t delta) {
  const bool was_suppressed = suppression_ > 0;
  suppression_ += delta;
  if (was_suppressed && suppression_ <= 0 && visits_ != 0) Notify(0);
}

TlsSynchronizationCallbackStorage::~TlsSynchronizationCallbackStorage() { Common::Tls::Free(key_); }

SynchronizationCallback* TlsSynchronizationCallbackStorage::GetCurrent() const {
  return static_cast<SynchronizationCallback*>(Common::Tls::GetValue(key_));
}

void TlsSynchronizationCallbackStorage::Push(SynchronizationCallback& callback) {
  SynchronizationCallback* const top = GetCurrent();
  if (top) callback.AdjustSuppression(top->Suppression());
  callback.SetPrevious(top);
  Common::Tls::SetValue(key_, &callback);
}

SynchronizationCallback* TlsSynchronizationCallbackStorage::Pop() {
  SynchronizationCallback* const top = GetCurrent();
  SynchronizationCallback* const previous = top ? top->GetPrevious() : nullptr;
  if (previous) previous->AdjustSuppression(top->Suppression() - previous->Suppression());
  Common::Tls::SetValue(key_, previous);
  return top;
}

void TlsSynchronizationCallbackStorage::NotifyBeforeWait(std::uint64_t argument) {
  if (SynchronizationCallback* const top = GetCurrent()) top->Notify(argument);
}

SynchronizationCallbackStorage& GetSynchronizationCallbacks() noexcept {
  Service* const service = TryGetService();
  return service ? service->GetSynchronizationCallbackStorage() : spare_storage;
}

void NotifyBeforeWait(std::uint64_t argument) {
  GetSynchronizationCallbacks().NotifyBeforeWait(argument);
}

}  // namespace Async
