#include "enterprise/managers/app_backup/guest/composite_snapshot.h"

#include <type_traits>
#include <utility>

#include "core/common/trace.h"

namespace AppAware {
namespace {

class CompositeSnaphotImpl final : public CompositeSnaphot {
 public:
  explicit CompositeSnaphotImpl(SnapshotsByApplication snapshots)
      : snapshots_(std::move(snapshots)) {}

  void GatherMetadata(ArchiveStorage& storage, ProgressControl& progress) override {
    for (const auto& [application, snapshot] : snapshots_) {
      snapshot->GatherMetadata(*storage.GetArchive(application), progress);
    }
  }

  void AfterSnapshot(ArchiveStorage& storage) override {
    for (const auto& [application, snapshot] : snapshots_) {
      snapshot->AfterSnapshot(*storage.GetArchive(application));
    }
  }

  void Commit(const Drel::Dto::ApplicationProtectionParameters& protection) override {
    for (const auto& [application, snapshot] : snapshots_) snapshot->Commit(protection);
  }

  void ForwardToAll(void* first, void* second) override {
    for (const auto& [application, snapshot] : snapshots_) {
      snapshot->ForwardedOperation(first, second);
    }
  }

 private:
  const SnapshotsByApplication snapshots_;
};

class ExceptionSafeSnapshot final : public Snapshot {
 public:
  explicit ExceptionSafeSnapshot(std::shared_ptr<Snapshot> inner) : inner_(std::move(inner)) {}

  void AddGroup(const std::string& group) override { Call(&Snapshot::AddGroup, group); }
  void* PassThroughOperation(void* argument) override {
    return Call(&Snapshot::PassThroughOperation, argument);
  }
  void GatherMetadata(Archive& archive, ProgressControl& progress) override {
    Call(&Snapshot::GatherMetadata, archive, progress);
  }
  void AfterSnapshot(Archive& archive) override { Call(&Snapshot::AfterSnapshot, archive); }
  void ForwardedOperation(void* first, void* second) override {
    Call(&Snapshot::ForwardedOperation, first, second);
  }
  void Commit(const Drel::Dto::ApplicationProtectionParameters& protection) override {
    Call(&Snapshot::Commit, protection);
  }

 private:
  template <class Result, class... Arguments>
  Result Call(Result (Snapshot::*operation)(Arguments...),
              std::type_identity_t<Arguments>... arguments) {
    try {
      return (*inner_.*operation)(arguments...);
    } catch (const Common::Error& error) {
      Common::TraceError(Common::TraceLevel::HandledFailure, error);
      return Result();
    }
  }

  const std::shared_ptr<Snapshot> inner_;
};

}  // namespace

std::unique_ptr<CompositeSnaphot> CreateCompositeSnapshot(SnapshotsByApplication snapshots) {
  return std::make_unique<CompositeSnaphotImpl>(std::move(snapshots));
}

std::shared_ptr<Snapshot> MakeExceptionSafe(std::shared_ptr<Snapshot> inner) {
  return std::make_shared<ExceptionSafeSnapshot>(std::move(inner));
}

}  // namespace AppAware
