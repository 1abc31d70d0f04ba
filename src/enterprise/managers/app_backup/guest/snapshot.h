#pragma once

#include <string>

#include "enterprise/managers/app_backup/guest/archive.h"
#include "enterprise/managers/app_backup/guest/progress_control.h"

namespace Drel::Dto {
class ApplicationProtectionParameters;
}

namespace AppAware {

// One application's part in one stage. A plug-in makes a new one for every stage; it is told its
// groups, gets the stage's one call, and is destroyed, all on the stage's thread.
//
// Failures are thrown as Common::Error. They fail the stage when the application is the only one in
// the backup; otherwise they are traced, and the stage goes on. Any other exception leaves the
// stage and reaches the agent either way. The arguments live for the call.
class Snapshot {
 public:
  virtual ~Snapshot() = default;

  // Names a group that the backup covers, in ascending order.
  virtual void AddGroup(const std::string& group) = 0;

  // No stage calls this.
  virtual void* PassThroughOperation(void* argument) = 0;

  // The prepare stage.
  virtual void GatherMetadata(Archive& archive, ProgressControl& progress) = 0;

  // The after-snapshot stage. The archive no longer holds what the prepare stage saved.
  virtual void AfterSnapshot(Archive& archive) = 0;

  // No stage calls this.
  virtual void ForwardedOperation(void* first, void* second) = 0;

  // The commit stage: the backup has succeeded.
  virtual void Commit(const Drel::Dto::ApplicationProtectionParameters& protection) = 0;
};

}  // namespace AppAware
