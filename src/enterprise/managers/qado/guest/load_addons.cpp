// The library's one entry point.

#include "enterprise/core/addons/impl/addon.h"
#include "enterprise/core/addons/impl/controller.h"
#include "enterprise/core/addons/impl/module.h"
#include "enterprise/managers/qado/guest/command_environment.h"
#include "enterprise/managers/qado/guest/commands/command_addons.h"
#include "enterprise/managers/qado/guest/commands/factory_addons.h"

namespace AppAware {
namespace {

void RegisterCommandAddons(const Core::Module&, Core::AddonSink& sink) {
  const auto environment = CreateCommandEnvironment();
  Core::OfferAddon(sink, CreateAfterSnapshotAddOn(environment));
  Core::OfferAddon(sink, CreateCommitAddOn(environment));
  Core::OfferAddon(sink, CreateDismissAddOn(environment));
  Core::OfferAddon(sink, CreatePrepareAddOn(environment));

  RegisterPrepareFactoryAddon(sink);
  RegisterAfterSnapshotFactoryAddon(sink);
  RegisterCommitFactoryAddon(sink);
  RegisterDismissFactoryAddon(sink);
}

}  // namespace
}  // namespace AppAware

// Offers the agent a new set of the library's add-ons, and keeps no record of them. An exception,
// also one of the sink, ends the offers and passes through; what the sink has taken stays its own.
extern "C" __attribute__((visibility("default"))) void LoadAddons(Core::AddonSink* sink) {
  const Core::Module module;
  Core::RunLoadingTriggers(*sink);
  AppAware::RegisterCommandAddons(module, *sink);
}
