#pragma once

#include <memory>

#include "enterprise/core/addons/impl/addon.h"
#include "enterprise/managers/qado/guest/command_environment.h"

// The add-ons that do the stages' work. Each offers AppAware::Command under its stage's name, keeps
// nothing between calls, and lets every error through.
namespace AppAware {

// Lets the plug-ins fill a new metadata archive, and returns the context that they added.
std::unique_ptr<Core::Addon> CreatePrepareAddOn(std::shared_ptr<CommandEnvironment> environment);

// Lets the plug-ins fill a new metadata archive, and returns the backup control's documents.
std::unique_ptr<Core::Addon> CreateAfterSnapshotAddOn(
    std::shared_ptr<CommandEnvironment> environment);

// Tells the backup control and then the plug-ins that the backup has succeeded.
std::unique_ptr<Core::Addon> CreateCommitAddOn(std::shared_ptr<CommandEnvironment> environment);

// Tells the backup control alone that the backup has failed.
std::unique_ptr<Core::Addon> CreateDismissAddOn(std::shared_ptr<CommandEnvironment> environment);

}  // namespace AppAware
