#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/common/text.h"
#include "enterprise/core/addons/impl/addon_impl.h"
#include "enterprise/managers/app_backup/guest/addon.h"

namespace Testing {

// What a ScriptedPlugin does. The hooks are optional, run on the stage's thread, and may throw.
struct PluginScript {
  std::string name = "app";

  // Each has the one path "/data/<group>". A covered group is saved as a stream of its own name
  // that holds that name.
  std::vector<std::string> groups{};
  std::vector<std::string> groups_without_paths{};

  // What a plug-in's interface lets it do, though it should not.
  bool gives_no_snapshot = false;

  // Hears of each call before it has any effect: "DiscoverGroups", "AddGroup a" and so on.
  std::function<void(const std::string& call)> on_call{};
  std::function<void(Runtime::ComponentManager*)> on_runtime{};
  std::function<void(AppAware::ProgressControl&)> on_gathered{};

  void Hear(const std::string& call) const {
    if (on_call) on_call(call);
  }
};

class ScriptedSnapshot final : public AppAware::Snapshot {
 public:
  explicit ScriptedSnapshot(const PluginScript& script) : script_(script) {}

  void AddGroup(const std::string& group) override {
    if (script_.on_call) script_.on_call("AddGroup " + group);
    groups_.push_back(group);
  }

  void GatherMetadata(AppAware::Archive& archive, AppAware::ProgressControl& progress) override {
    script_.Hear("GatherMetadata");
    for (const std::string& group : groups_) {
      Save(archive, group);
      progress.OnGroupProcessed(group, Common::NoError);
    }
    if (script_.on_gathered) script_.on_gathered(progress);
  }

  void AfterSnapshot(AppAware::Archive& archive) override {
    script_.Hear("AfterSnapshot");
    for (const std::string& group : groups_) Save(archive, group);
  }

  void Commit(const Drel::Dto::ApplicationProtectionParameters&) override {
    script_.Hear("Commit");
  }

  void* PassThroughOperation(void* argument) override {
    script_.Hear("PassThroughOperation");
    return argument;
  }
  void ForwardedOperation(void*, void*) override { script_.Hear("ForwardedOperation"); }

 private:
  static void Save(AppAware::Archive& archive, const std::string& group) {
    const auto stream = archive.OpenStream(group, /*must_exist=*/false);
    stream->Write(group.data(), group.size());
    if (stream->HasError()) throw stream->TakeError();
  }

  const PluginScript& script_;
  std::vector<std::string> groups_;
};

// An application's plug-in inside the test program. It has no state, so stages may share it.
class ScriptedPlugin final : public Core::AddOnImplBase<AppAware::AddOn> {
 public:
  explicit ScriptedPlugin(PluginScript script) : script_(std::move(script)) {}

  std::string GetName() const override { return script_.name; }
  std::int32_t GetVersion() const override { return 1; }

  // The program outlives its agents, and must not remember one.
  void SetEnvironment(const Core::AddonEnvironment&) override {}

  void SetRuntime(Runtime::ComponentManager* components) override {
    script_.Hear("SetRuntime");
    if (script_.on_runtime) script_.on_runtime(components);
  }

  void SetCredentials(const Common::Credentials&) override { script_.Hear("SetCredentials"); }

  void SetApplicationOptions(const Drel::Dto::ApplicationOptions&) override {
    script_.Hear("SetApplicationOptions");
  }

  void DiscoverGroups(AppAware::Topology& topology) override {
    script_.Hear("DiscoverGroups");
    for (const std::string& group : script_.groups) {
      topology.GetNewGroup(group)->AddPrimaryPath(u"/data/" + Common::FromUtf8(group));
    }
    for (const std::string& group : script_.groups_without_paths) topology.GetNewGroup(group);
  }

  std::unique_ptr<AppAware::Snapshot> CreateSnapshot() override {
    script_.Hear("CreateSnapshot");
    if (script_.gives_no_snapshot) return nullptr;
    return std::make_unique<ScriptedSnapshot>(script_);
  }

 private:
  const PluginScript script_;
};

}  // namespace Testing
