#pragma once

#include <memory>
#include <set>
#include <string>

#include "core/common/non_copyable.h"
#include "enterprise/managers/app_backup/guest/addon.h"
#include "enterprise/managers/app_backup/guest/composite_snapshot.h"

namespace ConfigurationManagement {
struct ExclusionsInfo;
}

namespace AppAware {

// Where the stages meet the application plug-ins. It has no state, so any thread may call it.
class SnapshotService : Common::NonCopyable {
 public:
  virtual ~SnapshotService() = default;

  // Sets up the loaded plug-ins that `protection` names. Each one's snapshot covers those of its
  // groups that pass the masks of `exclusions` and, unless it is empty, are in `selected_groups`.
  // Throws when a selected group is covered by none. A plug-in whose name the archive's index
  // cannot carry unchanged (see CheckApplicationName) fails, in every stage, as it would by an
  // error.
  //
  // A lone plug-in's errors are thrown, here and by the composite. With several, one must not spoil
  // the others' backup: its errors are traced, and if its set-up fails, or it gives no snapshot, it
  // is left out. Any other exception of a plug-in passes through, however many take part.
  virtual std::unique_ptr<CompositeSnaphot> GetSnapshot(
      const Common::Credentials& credentials, const std::set<std::string>& selected_groups,
      const Drel::Dto::ApplicationProtectionParameters& protection,
      const ConfigurationManagement::ExclusionsInfo& exclusions,
      Runtime::ComponentManager* component_manager) = 0;
};

std::unique_ptr<SnapshotService> CreateSnapshotService();

}  // namespace AppAware
