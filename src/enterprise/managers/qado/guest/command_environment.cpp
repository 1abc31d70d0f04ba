/*
 * Supplies the stages with a metadata archive over a freshly emptied directory, with one snapshot
 * service, and with a new backup control at each request. The service is made with the environment
 * and lent by reference, so it must not be used after the environment is gone.
 */
#include "enterprise/managers/qado/guest/command_environment.h"

#include <utility>
#include <vector>

#include "enterprise/managers/app_backup/guest/dir_archive.h"
#include "enterprise/managers/qado/guest/metadata_dir.h"

namespace AppAware {
namespace {

class StubBackupControl final : public GenericBackupControl {
 public:
  void OnPrepare() override {}
  void OnCommit() override {}
  void OnDismiss() override {}
  // Leaves both lists empty, so the stage's result gets an empty document and no writers.
  void OnAfterSnapshot(std::vector<std::uint8_t>&, std::vector<WriterDocument>&) override {}
};

class EnvironmentImpl final : public CommandEnvironment {
 public:
  std::unique_ptr<ArchiveStorage> OpenMetadataArchive(const Common::String& path) override {
    auto dir = OpenEmptiedDir(path);
    // Other files may outlast the erasing, but an old index would pass their streams off as new.
    RemoveArchiveIndex(*dir);
    // The archive takes the directory over, so the index has to be gone by now.
    return CreateDirectoryArchive(std::move(dir));
  }

  SnapshotService& GetSnapshotService() override { return *service_; }

  std::shared_ptr<GenericBackupControl> CreateBackupControl(std::uint32_t) override {
    return std::make_shared<StubBackupControl>();
  }

 private:
  const std::unique_ptr<SnapshotService> service_ = CreateSnapshotService();
};

}  // namespace

std::shared_ptr<CommandEnvironment> CreateCommandEnvironment() {
  return std::make_shared<EnvironmentImpl>();
}

}  // namespace AppAware
