/*
 * Does the work of the four stages behind one add-on class. Each stage is a free function from a
 * StageCall and typed parameters to a result unit, and AddOnImpl::Execute builds both arguments
 * afresh for each execution. Prepare, AfterSnapshot and Commit set up the plug-ins anew, so each
 * needs the groups, masks and options in its own parameters. The add-ons have only the environment
 * in common.
 */
#include "enterprise/managers/qado/guest/commands/command_addons.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "enterprise/common/por/unit_factory.h"
#include "enterprise/core/addons/impl/addon_impl.h"
#include "enterprise/dto/backup_stages.h"
#include "enterprise/managers/qado/guest/commands/command.h"
#include "enterprise/managers/qado/guest/commands/stages.h"
#include "enterprise/managers/qado/guest/commands/tracing_progress_control.h"

namespace AppAware {
namespace {

constexpr std::uint32_t kDefaultServerType = 10;

// What one execution of a stage has at hand.
struct StageCall {
  std::unique_ptr<CompositeSnaphot> GetSnapshot(const BackupStageParameters& parameters) const {
    SnapshotService& service = environment.GetSnapshotService();
    // The service gets references to these locals, which end with this function, so a snapshot may
    // not keep those references.
    const auto exclusions = parameters.GetExclusions();
    const auto protection = parameters.GetApplicationOptions();
    const auto groups = parameters.GetApplicationGroups();
    return service.GetSnapshot(credentials, groups, protection, exclusions, component_manager);
  }

  std::shared_ptr<GenericBackupControl> CreateBackupControl(
      const BackupStageParameters& parameters) const {
    // Presence decides, not the value: a server type that is set to 0 is passed on as 0, and an
    // absent one becomes 10.
    return environment.CreateBackupControl(parameters.HasServerType() ? parameters.GetServerType()
                                                                      : kDefaultServerType);
  }

  // Borrowed, not owned: Execute holds the factory in a local variable, so a StageCall must not be
  // kept after the stage returns.
  CommandEnvironment& environment;
  Por::Construction::UnitFactory& factory;
  Runtime::ComponentManager* component_manager;
  const Common::Credentials& credentials;
};

// The plug-ins are set up before the archive is opened, so a bad plan leaves the old one intact.
Por::UnitPtr Prepare(const StageCall& call, const PrepareStageParameters& parameters) {
  const auto snapshot = call.GetSnapshot(parameters);
  const auto archive = call.environment.OpenMetadataArchive(parameters.GetMetadataPath());
  TracingProgressControl progress;
  snapshot->GatherMetadata(*archive, progress);
  // Comes before OnPrepare, so an exception from the gathering or the flush leaves the backup
  // control untold.
  archive->Flush();
  call.CreateBackupControl(parameters)->OnPrepare();

  auto result = PrepareStageResult::CreateDefault(call.factory);
  // With no entries, the field stays as CreateDefault made it.
  if (!progress.Context().empty()) result.SetAdditionalContext(progress.Context());
  return result.CloneUnit();
}

// Puts the backup control's answer into `result`. Unlike the context in Prepare, both fields are
// set even when they are empty.
void AddDocuments(const StageCall& call, const AfterSnapshotStageParameters& parameters,
                  AfterSnapshotStageResult& result) {
  std::vector<std::uint8_t> backup_document;
  std::vector<WriterDocument> writer_documents;
  call.CreateBackupControl(parameters)->OnAfterSnapshot(backup_document, writer_documents);
  result.SetBackupDocument(backup_document);

  std::vector<WriterMetadata> writers;
  for (const WriterDocument& document : writer_documents) {
    // The reference holds for this turn only, as the next emplace_back may move the elements.
    WriterMetadata& writer = writers.emplace_back(WriterMetadata::CreateDefault(call.factory));
    writer.SetWriterID(document.WriterID);
    writer.SetMeta(document.Meta);
  }
  result.SetWriterDocuments(writers);
}

Por::UnitPtr AfterSnapshot(const StageCall& call, const AfterSnapshotStageParameters& parameters) {
  auto result = AfterSnapshotStageResult::CreateDefault(call.factory);
  const auto snapshot = call.GetSnapshot(parameters);
  // Opening erases the directory: given the path that Prepare used, this replaces the archive
  // which that stage wrote.
  const auto archive = call.environment.OpenMetadataArchive(parameters.GetMetadataPath());
  snapshot->AfterSnapshot(*archive);
  archive->Flush();

  // An absent flag counts as true. Absent or true adds the documents; only an explicit false skips
  // them, and then no backup control is created at all.
  if (!parameters.HasGatherVssMetadata() || parameters.GetGatherVssMetadata()) {
    AddDocuments(call, parameters, result);
  }
  return result.CloneUnit();
}

// The control hears first, so when the plug-ins' set-up or their commit throws, OnCommit has
// already run.
Por::UnitPtr Commit(const StageCall& call, const CommitStageParameters& parameters) {
  call.CreateBackupControl(parameters)->OnCommit();
  const auto snapshot = call.GetSnapshot(parameters);
  // The protection options are read twice: GetSnapshot uses them to choose the plug-ins, and here
  // they go to the commit itself.
  snapshot->Commit(parameters.GetApplicationOptions());
  return CommitStageResult::CreateDefault(call.factory).CloneUnit();
}

// Sets up no plug-in and opens no archive, so the base parameters are enough and a plug-in's error
// cannot make it fail.
Por::UnitPtr Dismiss(const StageCall& call, const BackupStageParameters& parameters) {
  call.CreateBackupControl(parameters)->OnDismiss();
  return BackupStageResult::CreateDefault(call.factory).CloneUnit();
}

template <class Parameters>
using StageWork = Por::UnitPtr (*)(const StageCall& call, const Parameters& parameters);

// `Parameters` settles how the incoming unit is read, and `work` what is done with it.
template <class Parameters>
class AddOnImpl final : public Core::AddOnImplBase<Command> {
 public:
  AddOnImpl(const Stage& stage, StageWork<Parameters> work,
            std::shared_ptr<CommandEnvironment> environment)
      : name_(stage.command_name), work_(work), environment_(std::move(environment)) {}

  // As an add-on.
  std::string GetName() const override { return name_; }
  std::int32_t GetVersion() const override { return 1; }

  // As a command.
  std::string GetName() override { return name_; }
  std::shared_ptr<Por::Construction::Unit> Execute(
      const Por::View::Unit& parameters, Runtime::ComponentManager* component_manager,
      const Common::Credentials& credentials) override {
    const auto factory = Por::Construction::CreateInMemoryUnitFactory();
    // The braces fill StageCall by position, so their order must stay that of its fields. The
    // parameters are copied with this call's factory, and both temporaries last until the work
    // returns.
    return work_({*environment_, *factory, component_manager, credentials},
                 Parameters(Por::ObjectState::FromCopy(parameters, *factory)));
  }

 private:
  // Points at the stage's own text without copying it, so that text must outlive the add-on. The
  // literals in stages.h do.
  const char* const name_;
  const StageWork<Parameters> work_;
  // Keeps the environment alive for as long as an add-on that uses it exists, also after the code
  // that registered them has let go of it.
  const std::shared_ptr<CommandEnvironment> environment_;
};

// `Parameters` is deduced from the function: passing Dismiss, for example, gives
// AddOnImpl<BackupStageParameters>.
template <class Parameters>
std::unique_ptr<Core::Addon> CreateAddOn(const Stage& stage, StageWork<Parameters> work,
                                         std::shared_ptr<CommandEnvironment> environment) {
  return std::make_unique<AddOnImpl<Parameters>>(stage, work, std::move(environment));
}

}  // namespace

std::unique_ptr<Core::Addon> CreatePrepareAddOn(std::shared_ptr<CommandEnvironment> environment) {
  return CreateAddOn(kPrepareStage, Prepare, std::move(environment));
}

std::unique_ptr<Core::Addon> CreateAfterSnapshotAddOn(
    std::shared_ptr<CommandEnvironment> environment) {
  return CreateAddOn(kAfterSnapshotStage, AfterSnapshot, std::move(environment));
}

std::unique_ptr<Core::Addon> CreateCommitAddOn(std::shared_ptr<CommandEnvironment> environment) {
  return CreateAddOn(kCommitStage, Commit, std::move(environment));
}

std::unique_ptr<Core::Addon> CreateDismissAddOn(std::shared_ptr<CommandEnvironment> environment) {
  return CreateAddOn(kDismissStage, Dismiss, std::move(environment));
}

}  // namespace AppAware
