#pragma once

#include "enterprise/core/addons/impl/addon.h"

// Each offers the agent the add-on from which it gets the factory of one stage's commands.
namespace AppAware {

void RegisterPrepareFactoryAddon(Core::AddonSink& sink);
void RegisterAfterSnapshotFactoryAddon(Core::AddonSink& sink);
void RegisterCommitFactoryAddon(Core::AddonSink& sink);
void RegisterDismissFactoryAddon(Core::AddonSink& sink);

}  // namespace AppAware
