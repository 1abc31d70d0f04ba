#pragma once

#include <cstdint>
#include <memory>

#include "core/common/non_copyable.h"
#include "core/common/text.h"
#include "enterprise/managers/app_backup/guest/archive.h"
#include "enterprise/managers/app_backup/guest/snapshot_service.h"
#include "enterprise/managers/qado/guest/backup_control.h"

namespace AppAware {

// Everything that the stages need beyond their parameters. All of them share one, on any thread.
class CommandEnvironment : Common::NonCopyable {
 public:
  virtual ~CommandEnvironment() = default;

  // A new archive in the directory at `path`, WHICH IS ERASED FIRST (see OpenEmptiedDir). Stages
  // that run at the same time need different paths.
  virtual std::unique_ptr<ArchiveStorage> OpenMetadataArchive(const Common::String& path) = 0;

  virtual SnapshotService& GetSnapshotService() = 0;
  virtual std::shared_ptr<GenericBackupControl> CreateBackupControl(std::uint32_t server_type) = 0;
};

// Its backup controls do nothing, whatever the server type.
std::shared_ptr<CommandEnvironment> CreateCommandEnvironment();

}  // namespace AppAware
