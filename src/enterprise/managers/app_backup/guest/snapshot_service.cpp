#include "enterprise/managers/app_backup/guest/snapshot_service.h"

#include <algorithm>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/common/format_message.h"
#include "core/common/messages.h"
#include "core/common/trace.h"
#include "enterprise/common/por/equal.h"
#include "enterprise/core/addons/impl/browser.h"
#include "enterprise/dto/application_protection.h"
#include "enterprise/dto/exclusions_info.h"
#include "enterprise/managers/app_backup/guest/archive_index.h"
#include "enterprise/managers/app_backup/guest/errors.h"
#include "enterprise/managers/qado/guest/topology/topology_factory.h"

namespace AppAware {
namespace {

using ConfigurationManagement::ExclusionsInfo;
using Drel::Dto::ApplicationOptions;
using Drel::Dto::ApplicationProtectionParameters;
using GroupNames = std::set<std::string>;

constexpr Common::SourceFile kSource{"enterprise/managers/app_backup/guest/snapshot_service"};

// A plug-in with the name by which it was chosen, which names it when it gives no snapshot: a
// plug-in that misbehaves may not tell the same name again.
struct Plugin {
  AddOn* addon;
  std::string name;
};

class AddonHandler final : public Core::AddonHandler<AddOn> {
 public:
  explicit AddonHandler(const std::vector<std::string>& wanted) : wanted_(wanted) {}

  void Handle(AddOn& plugin) override {
    std::string name = plugin.GetName();
    if (std::find(wanted_.begin(), wanted_.end(), name) != wanted_.end()) {
      found_.push_back({&plugin, std::move(name)});
    }
  }

  const std::vector<Plugin>& Found() const { return found_; }

 private:
  const std::vector<std::string>& wanted_;
  std::vector<Plugin> found_;
};

// One plug-in's groups, of which the plan keeps some.
class GroupFilter final : public Topology {
 public:
  GroupFilter(const GroupNames& selected, const ExclusionsInfo& exclusions)
      : selected_(selected),
        groups_(MakeFileGroupCollection(exclusions.ExclusionMasks, exclusions.InclusionMasks)) {}

  std::shared_ptr<FileGroup> GetNewGroup(const std::string& name) override {
    return groups_->GetNewGroup(name);
  }

  GroupNames GetKeptGroups() const {
    GroupNames kept = groups_->GetAcceptedGroupNames();
    if (!selected_.empty()) {
      std::erase_if(kept, [&](const std::string& name) { return !selected_.contains(name); });
    }
    return kept;
  }

 private:
  const GroupNames& selected_;
  const std::shared_ptr<FileGroupCollection> groups_;
};

std::vector<Plugin> FindPlugins(const std::vector<std::string>& applications) {
  AddonHandler handler(applications);
  Core::AddonBrowser().Browse(handler);
  return handler.Found();
}

void PassOptions(AddOn& plugin, const ApplicationProtectionParameters& protection) {
  if (!protection.HasApplicationOptions()) return;
  const auto all_options = protection.GetApplicationOptions();
  const auto entry = all_options.find(plugin.GetName());
  if (entry == all_options.end()) return;

  // The map's reader takes any unit for an entry.
  const ApplicationOptions& options = entry->second;
  if (!options.HasBranch() ||
      !Por::Util::TraitsIncludedIn(ApplicationOptions::GetStaticInstance(), options.Branch())) {
    const char* type_name = typeid(ApplicationOptions).name();
    throw Por::MakeBadCastError(type_name, type_name);
  }
  plugin.SetApplicationOptions(options);
}

class SnapshotServiceForAddons final : public SnapshotService {
 public:
  std::unique_ptr<CompositeSnaphot> GetSnapshot(
      const Common::Credentials& credentials, const GroupNames& selected_groups,
      const ApplicationProtectionParameters& protection, const ExclusionsInfo& exclusions,
      Runtime::ComponentManager* component_manager) override {
    const std::vector<Plugin> plugins = FindPlugins(protection.GetApplications());
    const bool isolate = plugins.size() > 1;
    GroupNames missing = selected_groups;
    SnapshotsByApplication snapshots;

    const auto set_up = [&](const Plugin& chosen) {
      AddOn& plugin = *chosen.addon;
      plugin.SetRuntime(component_manager);
      plugin.SetCredentials(credentials);
      PassOptions(plugin, protection);

      GroupFilter topology(selected_groups, exclusions);
      plugin.DiscoverGroups(topology);
      const GroupNames kept = topology.GetKeptGroups();

      std::shared_ptr<Snapshot> snapshot = plugin.CreateSnapshot();
      if (!snapshot) {
        throw Common::Error(
            Errors::NoSnapshot,
            Common::FormatMessageOneArg(Messages::PluginGaveNoSnapshot, chosen.name.c_str()),
            kSource.At("GetSnapshot", __LINE__));
      }
      if (isolate) snapshot = MakeExceptionSafe(std::move(snapshot));
      for (const std::string& group : kept) {
        snapshot->AddGroup(group);
        missing.erase(group);
      }

      // The name under which the plug-in's archive view is opened, and its streams are indexed.
      std::string name = plugin.GetName();
      if (Common::Error refusal = CheckApplicationName(name, kSource.At("GetSnapshot", __LINE__))) {
        refusal.Throw();
      }
      snapshots.insert_or_assign(std::move(name), std::move(snapshot));
    };

    for (const Plugin& plugin : plugins) {
      try {
        set_up(plugin);
      } catch (const Common::Error& error) {
        if (!isolate) throw;
        Common::TraceError(Common::TraceLevel::HandledFailure, error);
      }
    }

    if (!missing.empty()) {
      throw Common::Error(
          Errors::GroupNotFound,
          Common::FormatMessageOneArg(Messages::ApplicationGroupNotFound, missing.begin()->c_str()),
          kSource.At("GetSnapshot", 309));
    }
    return CreateCompositeSnapshot(std::move(snapshots));
  }
};

}  // namespace

std::unique_ptr<SnapshotService> CreateSnapshotService() {
  return std::make_unique<SnapshotServiceForAddons>();
}

}  // namespace AppAware
