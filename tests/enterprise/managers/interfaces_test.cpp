// The interfaces that other modules implement or call.

#include <gtest/gtest.h>

#include "core/common/dynamic_caster.h"
#include "enterprise/managers/app_backup/guest/addon.h"
#include "enterprise/managers/qado/guest/commands/command.h"
#include "support/slots.h"

namespace AppAware {
namespace {

using Testing::FillSlotsFrom;

TEST(Interfaces, KeepTheNamesAndSlotsThatPluginsKnow) {
  EXPECT_STREQ(Common::InterfaceTypeName<AddOn>(), "PN8AppAware5AddOnE");
  EXPECT_TRUE(FillSlotsFrom(2, &Command::GetName, &Command::Execute));
  EXPECT_TRUE(FillSlotsFrom(2, &AddOn::SetRuntime, &AddOn::SetCredentials,
                            &AddOn::SetApplicationOptions, &AddOn::GetName, &AddOn::DiscoverGroups,
                            &AddOn::CreateSnapshot));
  EXPECT_TRUE(FillSlotsFrom(2, &Snapshot::AddGroup, &Snapshot::PassThroughOperation,
                            &Snapshot::GatherMetadata, &Snapshot::AfterSnapshot,
                            &Snapshot::ForwardedOperation, &Snapshot::Commit));
  EXPECT_TRUE(FillSlotsFrom(2, &Topology::GetNewGroup));
  EXPECT_TRUE(FillSlotsFrom(2, &FileGroup::AddPrimaryPath, &FileGroup::AddSecondaryPath));
  EXPECT_TRUE(FillSlotsFrom(2, &Archive::OpenStream, &Archive::Close, &Archive::GetCapabilities));
  EXPECT_TRUE(
      FillSlotsFrom(2, &ProgressControl::OnGroupProcessed, &ProgressControl::AddAdditionalContext));
}

}  // namespace
}  // namespace AppAware
