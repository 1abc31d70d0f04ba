#include "enterprise/core/addons/impl/loader_provider_client.h"

#include <memory>
#include <mutex>
#include <string>

#include "core/common/recursive_semaphore_lock.h"
#include "core/common/safe_assert.h"
#include "enterprise/core/addons/impl/errors.h"

namespace Core {
namespace {

constexpr Common::SourceFile kSource{"enterprise/core/addons/impl/loader_provider_client"};

constexpr char kProviderNotSet[] =
    "!\"AddonLoaderProviderClient: global instance is not set but someone wants to acquire it. "
    "using local instance.\"";
constexpr char kProviderSetTwice[] =
    "!\"AddonLoaderProviderClient: global instance is being set more than once.\"";

class NullAddonLoader final : public AddonsLoader {
 public:
  Common::Error LoadModule(const Common::String&) override {
    return {Errors::NullLoader, "Null AddonLoader is being used.", kSource.At("LoadModule", 35)};
  }
  void Browse(AddonHandler<Addon>&) override {}
};

class NullAddonLoaderProvider final : public AddonLoaderProvider {
 public:
  std::shared_ptr<AddonsLoader> CreateLoader(const Common::String&, const std::string&) override {
    return std::make_shared<NullAddonLoader>();
  }
};

constinit NullAddonLoaderProvider local_provider;
constinit Common::RecursiveSemaphoreLock provider_lock;
constinit AddonLoaderProvider* current_provider = nullptr;

}  // namespace

AddonLoaderProvider& GetAddonLoaderProvider() {
  const std::lock_guard lock(provider_lock);
  if (current_provider) return *current_provider;
  Common::SafeAssert(kProviderNotSet, kSource, 66);
  return local_provider;
}

void SetAddonLoaderProvider(AddonLoaderProvider* provider) {
  const std::lock_guard lock(provider_lock);
  if (current_provider && current_provider != provider) {
    Common::SafeAssert(kProviderSetTwice, kSource, 79);
  }
  current_provider = provider;
}

}  // namespace Core
