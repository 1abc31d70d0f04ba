#pragma once

#include "core/common/guid.h"
#include "core/common/message_catalogue.h"
#include "core/common/text.h"
#include "enterprise/common/tol/command/typified_command.h"
#include "enterprise/dto/backup_stages.h"
#include "enterprise/managers/qado/guest/commands/named_command.h"
#include "enterprise/managers/qado/guest/commands/stages.h"

namespace AppAware {

// The command from `Parameters` to `Result`. The order of StageLogic's slots needs the virtual
// base.
template <class Parameters, class Result>
class StageCommand : public virtual Tol::TypifiedCommand<Parameters, Result> {
 public:
  using StageResult = Result;
};

using PrepareBackupCommand = StageCommand<PrepareStageParameters, PrepareStageResult>;
using AfterSnapshotCommand = StageCommand<AfterSnapshotStageParameters, AfterSnapshotStageResult>;
using CommitBackupCommand = StageCommand<CommitStageParameters, CommitStageResult>;
using DismissBackupCommand = StageCommand<BackupStageParameters, BackupStageResult>;

// A stage as the command that the agent runs. It leaves the work to the add-on of the stage's name.
template <const Stage& Which, class Base>
class StageLogic final : public Base {
 public:
  Common::Guid GetCommandId() const override { return Which.CommandId(); }
  Common::String GetTitle() const override { return Common::GetMessageText(Which.title); }
  Common::String GetDescription() const override {
    return Common::GetMessageText(Which.description);
  }

 private:
  using Result = typename Base::StageResult;

  Result DoExecute() override {
    return Result(RunNamedCommand(Which.command_name, this->GetParameters(),
                                  this->GetActivityContext().GetComponentManager()));
  }
};

using PrepareBackupCommandLogic = StageLogic<kPrepareStage, PrepareBackupCommand>;
using AfterSnapshotCommandLogic = StageLogic<kAfterSnapshotStage, AfterSnapshotCommand>;
using CommitBackupCommandLogic = StageLogic<kCommitStage, CommitBackupCommand>;
using DismissBackupCommandLogic = StageLogic<kDismissStage, DismissBackupCommand>;

}  // namespace AppAware
