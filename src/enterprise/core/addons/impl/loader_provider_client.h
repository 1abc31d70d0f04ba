#pragma once

#include "enterprise/core/addons/impl/addons_loader.h"

// The module's pointer to the agent's loader provider. Any thread may get and set it.
namespace Core {

// While none is set this asserts, and answers a provider whose loaders know no add-on.
AddonLoaderProvider& GetAddonLoaderProvider();

// The provider is not owned, and null clears it. Replacing one by another asserts.
void SetAddonLoaderProvider(AddonLoaderProvider* provider);

}  // namespace Core
