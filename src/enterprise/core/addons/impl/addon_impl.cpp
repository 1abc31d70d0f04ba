#include "enterprise/core/addons/impl/addon_impl.h"

#include "core/common/trace.h"
#include "enterprise/core/addons/impl/loader_provider_client.h"

namespace Core {

void AddonImpl::SetEnvironment(const AddonEnvironment& environment) {
  SetAddonLoaderProvider(environment.LoaderProvider);
  Common::SetTraceLevel(environment.TraceLevel);
}

}  // namespace Core
