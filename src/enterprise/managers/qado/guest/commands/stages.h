/*
 * Describes the four stages as constants that both ends of a stage read. The agent's command and
 * its factory take their id from here, and the command finds its worker by `command_name`. The
 * constants have static storage, which lets templates such as StageLogic take them by reference.
 */
#pragma once

#include "core/common/guid.h"
#include "core/common/message_catalogue.h"
#include "core/common/messages.h"

namespace AppAware {

// How one stage of a backup is known to the agent.
struct Stage {
  // Parses the text anew at each call, so `command_id` must be a well-formed GUID.
  Common::Guid CommandId() const {
    Common::Guid id;
    Common::ParseGuid(id, command_id);
    return id;
  }

  const char* command_id;
  // Compared exactly, case included, by RunNamedCommand.
  const char* command_name;  // Of the Command add-on that does the work.
  const char* factory_addon_name;
  Common::MessageRef title;
  Common::MessageRef description;
};

// Designated initialisers have to follow the order of the fields in Stage.
inline constexpr Stage kPrepareStage{
    .command_id = "5AA32D0A-F0A7-451D-9F08-1F69FC7F263B",
    .command_name = "PrepareCommand",
    .factory_addon_name = "PrepareBackupCommandFactoryAddOn",
    .title = Messages::PrepareTitle,
    .description = Messages::PrepareDescription,
};

inline constexpr Stage kAfterSnapshotStage{
    .command_id = "F75BD87B-A884-4F92-97F3-0712E2AD7304",
    .command_name = "AfterSnapshotCommand",
    .factory_addon_name = "AfterSnapshotCommandFactoryAddOn",
    .title = Messages::AfterSnapshotTitle,
    .description = Messages::AfterSnapshotDescription,
};

inline constexpr Stage kCommitStage{
    .command_id = "23B670C8-CE04-46EA-8B25-303ED77F7376",
    .command_name = "CommitCommand",
    .factory_addon_name = "CommitBackupCommandFactoryAddOn",
    .title = Messages::CommitTitle,
    .description = Messages::CommitDescription,
};

inline constexpr Stage kDismissStage{
    .command_id = "E32D15B5-76D2-4F98-A34C-683B868A0143",
    .command_name = "DismissCommand",
    .factory_addon_name = "DismissBackupCommandFactoryAddOn",
    .title = Messages::DismissTitle,
    .description = Messages::DismissDescription,
};

}  // namespace AppAware
