#include "enterprise/dto/backup_stages.h"

namespace AppAware {
namespace {

const DataContracts::TypeRegistration<CommandMessage, CommandResult, WriterMetadata,
                                      BackupStageParameters, GatherMetadataStageParameters,
                                      PrepareStageParameters, AfterSnapshotStageParameters,
                                      CommitStageParameters, BackupStageResult, PrepareStageResult,
                                      AfterSnapshotStageResult, CommitStageResult>
    kRegistration;

}  // namespace
}  // namespace AppAware
