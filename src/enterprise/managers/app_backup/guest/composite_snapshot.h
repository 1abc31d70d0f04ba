#pragma once

#include <map>
#include <memory>
#include <string>

#include "enterprise/managers/app_backup/guest/archive.h"
#include "enterprise/managers/app_backup/guest/progress_control.h"
#include "enterprise/managers/app_backup/guest/snapshot.h"

namespace AppAware {

// The snapshots of all applications in one stage. Each operation calls them in the order of the
// applications' names, and ends at the first that throws.
class CompositeSnaphot {
 public:
  virtual ~CompositeSnaphot() = default;

  // Each snapshot sees only its own application's part of `storage`.
  virtual void GatherMetadata(ArchiveStorage& storage, ProgressControl& progress) = 0;
  virtual void AfterSnapshot(ArchiveStorage& storage) = 0;

  virtual void Commit(const Drel::Dto::ApplicationProtectionParameters& protection) = 0;
  virtual void ForwardToAll(void* first, void* second) = 0;
};

using SnapshotsByApplication = std::map<std::string, std::shared_ptr<Snapshot>>;

std::unique_ptr<CompositeSnaphot> CreateCompositeSnapshot(SnapshotsByApplication snapshots);

// A snapshot that traces each Common::Error of `inner` and returns as if there had been none. Any
// other exception passes through.
std::shared_ptr<Snapshot> MakeExceptionSafe(std::shared_ptr<Snapshot> inner);

}  // namespace AppAware
