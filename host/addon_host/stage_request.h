#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/common/text.h"
#include "enterprise/common/por/unit.h"
#include "enterprise/common/tol/command/command_factory.h"
#include "host/agent/agent.h"

// How the agent asks for a stage of a backup.
namespace Host {

struct Stage {
  const char* name;
  const char* command_id;
};

inline constexpr Stage kPrepare{"prepare", "5AA32D0A-F0A7-451D-9F08-1F69FC7F263B"};
inline constexpr Stage kAfterSnapshot{"after-snapshot", "F75BD87B-A884-4F92-97F3-0712E2AD7304"};
inline constexpr Stage kCommit{"commit", "23B670C8-CE04-46EA-8B25-303ED77F7376"};
inline constexpr Stage kDismiss{"dismiss", "E32D15B5-76D2-4F98-A34C-683B868A0143"};
inline constexpr Stage kStages[] = {kPrepare, kAfterSnapshot, kCommit, kDismiss};

// What a stage's parameters are made from. Whatever is empty keeps the library's default.
struct BackupPlan {
  std::optional<Common::String> metadata_path{};  // The stages that take one erase it.
  std::vector<std::string> applications{};
  std::set<std::string> groups{};
  std::vector<Common::String> exclusion_masks{};
  std::vector<Common::String> inclusion_masks{};
  // By application, the text properties of its "Specific" options.
  std::map<std::string, std::map<std::string, Common::String>> options{};
};

// Throws when no loaded library offers the stage.
Tol::CommandFactory& GetStageFactory(Agent& agent, const Stage& stage);

// The factory's default argument with `plan` filled in. It must not outlive the factory's library.
std::shared_ptr<Por::Construction::Unit> BuildArgument(const Tol::CommandFactory& factory,
                                                       const BackupPlan& plan);

}  // namespace Host
