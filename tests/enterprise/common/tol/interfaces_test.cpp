// The agent runs commands and takes factory add-ons through these tables, and commands hand it
// their links and locks through them.

#include <gtest/gtest.h>

#include "enterprise/common/runtime/link_definition.h"
#include "enterprise/common/tol/command/base_factory_addon.h"
#include "enterprise/common/tol/command/command.h"
#include "enterprise/common/tol/command/command_base.h"
#include "enterprise/common/tol/command/lock_list.h"
#include "enterprise/core/addons/impl/controller.h"
#include "support/slots.h"

namespace Tol {
namespace {

using Testing::FillSlotsFrom;

// Names the protected operations; never made.
struct CommandOperations : CommandBase {
  using CommandBase::DeclareLinks;
  using CommandBase::DeclareLocks;
  using CommandBase::Execute;
  using CommandBase::GetInfoDetails;
  using CommandBase::GetRunDetails;
  using CommandBase::GetUnitFactory;
  using CommandBase::IsBusiness;
  using CommandBase::OnBeforeRun;
  using CommandBase::OnCancel;
};

struct FactoryAddonOperations : BaseFactoryAddon {
  using BaseFactoryAddon::CreateFactory;
  using BaseFactoryAddon::MakeFactory;
  using BaseFactoryAddon::OnReleaseFactory;
};

TEST(CommandInterfaces, KeepTheSlotsThatTheAgentKnows) {
  EXPECT_TRUE(FillSlotsFrom(2, &Command::Run, &Command::GetInfo));
  using C = CommandOperations;
  // After Command's and the three identity operations.
  EXPECT_TRUE(FillSlotsFrom(7, &C::GetRunDetails, &C::GetInfoDetails, &C::Execute, &C::DeclareLinks,
                            &C::OnBeforeRun, &C::IsBusiness, &C::DeclareLocks, &C::GetUnitFactory,
                            &C::OnCancel));

  EXPECT_TRUE(FillSlotsFrom(2, &LockList::AddLock));
  using L = Runtime::LinkDefinition;
  EXPECT_TRUE(FillSlotsFrom(2, &L::ByLogon, &L::ByExplicitLogon, &L::ByCertificate,
                            &L::ByTrustedCertificate));
  EXPECT_TRUE(FillSlotsFrom(2, &Runtime::HostServiceAccessor::GetAccessPoint));
}

TEST(CommandInterfaces, FactoryAddonsAppendTheirOperationsToThoseOfAnAddon) {
  using F = FactoryAddonOperations;
  // After the destructors, the lookup, GetName, GetVersion and SetEnvironment.
  EXPECT_TRUE(FillSlotsFrom(6, &F::GetFactory, &F::ReleaseFactory, &F::MakeFactory,
                            &F::CreateFactory, &F::OnReleaseFactory));
}

TEST(CommandInterfaces, LoadingTriggersKeepTheirSlots) {
  EXPECT_TRUE(FillSlotsFrom(2, &Core::AddonLoadingTrigger::Run));
  EXPECT_TRUE(FillSlotsFrom(2, &Core::AddonController::AddTrigger));
}

}  // namespace
}  // namespace Tol
