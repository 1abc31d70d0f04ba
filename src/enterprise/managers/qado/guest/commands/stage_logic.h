#pragma once

#include "core/common/guid.h"
#include "core/common/message_catalogue.h"
#include "core/common/text.h"
#include "enterprise/common/tol/command/typified_command.h"
#include "enterprise/dto/backup_stages.h"
#include "enterprise/managers/qado/guest/commands/named_command.h"
#include "enterprise/managers/qado/guest/commands/stages.h"

namespace AppAware {

// A stage as the command that the agent runs. It leaves the work to the add-on of the stage's name.
template <const Stage& Which, class Parameters, class Result>
class StageLogic final : public Tol::TypifiedCommand<Parameters, Result> {
 public:
  static constexpr const Stage& kStage = Which;

  Common::Guid GetCommandId() const override { return kStage.CommandId(); }
  Common::String GetTitle() const override { return Common::GetMessageText(kStage.title); }
  Common::String GetDescription() const override {
    return Common::GetMessageText(kStage.description);
  }

 private:
  Result DoExecute() override {
    return Result(RunNamedCommand(kStage.command_name, this->GetParameters(),
                                  this->GetActivityContext().GetComponentManager()));
  }
};

using PrepareBackupCommandLogic =
    StageLogic<kPrepareStage, PrepareStageParameters, PrepareStageResult>;
using AfterSnapshotCommandLogic =
    StageLogic<kAfterSnapshotStage, AfterSnapshotStageParameters, AfterSnapshotStageResult>;
using CommitBackupCommandLogic = StageLogic<kCommitStage, CommitStageParameters, CommitStageResult>;
using DismissBackupCommandLogic =
    StageLogic<kDismissStage, BackupStageParameters, BackupStageResult>;

}  // namespace AppAware
