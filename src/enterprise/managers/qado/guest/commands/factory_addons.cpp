/*
 * Gives the agent one add-on for each stage, which builds the factory of that stage's commands.
 * StageFactoryAddon holds the common code, and a small class per stage supplies the stage's
 * constants and the factory type. The Register functions hand a new add-on to the sink, and the
 * command factory itself is made later, when CreateFactory is called.
 */
#include "enterprise/managers/qado/guest/commands/factory_addons.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "enterprise/common/tol/command/base_factory.h"
#include "enterprise/common/tol/command/base_factory_addon.h"
#include "enterprise/common/tol/names.h"
#include "enterprise/managers/qado/guest/commands/stage_logic.h"

namespace AppAware {
namespace {

using PrepareBackupCommand_XIDL_GEN_Factory = Tol::Factories::Basic<PrepareBackupCommandLogic>;
using AfterSnapshotCommand_XIDL_GEN_Factory = Tol::Factories::Basic<AfterSnapshotCommandLogic>;
using CommitBackupCommand_XIDL_GEN_Factory = Tol::Factories::Basic<CommitBackupCommandLogic>;
using DismissBackupCommand_XIDL_GEN_Factory = Tol::Factories::Basic<DismissBackupCommandLogic>;

}  // namespace

// The add-on also answers to the name of its own class, `Self`.
template <class Self, const Stage& Which, class Factory>
class StageFactoryAddon : public Tol::BaseFactoryAddon {
 public:
  static void Offer(Core::AddonSink& sink) {
    auto addon = std::make_unique<Self>();
    // Has to come before the offer, which moves the add-on away and leaves `addon` null.
    addon->template Register<Self>(addon.get());
    Core::OfferAddon(sink, std::move(addon));
  }

  // For the first stage this is "PrepareBackupCommandFactoryAddOn", while its class is spelt with
  // "Addon" at the end. The two names differ, and neither can stand in for the other.
  std::string GetName() const override { return Which.factory_addon_name; }

 private:
  static constexpr std::int32_t kFactoryNumber = 2;

  // Gives no factory; the one for the stage comes from CreateFactory.
  std::unique_ptr<Tol::CommandFactory> MakeFactory(Runtime::ComponentManager*) override {
    return nullptr;
  }

  std::unique_ptr<Tol::BaseCommandFactory> CreateFactory() override {
    // The id comes from the same Stage that StageLogic::GetCommandId reads, so the factory and its
    // commands agree on it.
    return std::make_unique<Factory>(Tol::FactoryDescriptor{
        Which.CommandId(), Tol::kDefaultQueue, kFactoryNumber, Tol::Category::kBusiness});
  }
};

// The agent looks for these very names, so they are classes and stay in this namespace.
class PrepareBackupCommandFactoryAddon final
    : public StageFactoryAddon<PrepareBackupCommandFactoryAddon, kPrepareStage,
                               PrepareBackupCommand_XIDL_GEN_Factory> {};
// The stage and the factory type must belong together: the template takes any pairing, so a mix-up
// would still compile.
class AfterSnapshotCommandFactoryAddon final
    : public StageFactoryAddon<AfterSnapshotCommandFactoryAddon, kAfterSnapshotStage,
                               AfterSnapshotCommand_XIDL_GEN_Factory> {};
class CommitBackupCommandFactoryAddon final
    : public StageFactoryAddon<CommitBackupCommandFactoryAddon, kCommitStage,
                               CommitBackupCommand_XIDL_GEN_Factory> {};
class DismissBackupCommandFactoryAddon final
    : public StageFactoryAddon<DismissBackupCommandFactoryAddon, kDismissStage,
                               DismissBackupCommand_XIDL_GEN_Factory> {};

// Each call builds and offers another add-on, as nothing here remembers an earlier one.
void RegisterPrepareFactoryAddon(Core::AddonSink& sink) {
  PrepareBackupCommandFactoryAddon::Offer(sink);
}

void RegisterAfterSnapshotFactoryAddon(Core::AddonSink& sink) {
  AfterSnapshotCommandFactoryAddon::Offer(sink);
}

void RegisterCommitFactoryAddon(Core::AddonSink& sink) {
  CommitBackupCommandFactoryAddon::Offer(sink);
}

void RegisterDismissFactoryAddon(Core::AddonSink& sink) {
  DismissBackupCommandFactoryAddon::Offer(sink);
}

}  // namespace AppAware
