// A module of plug-ins that do what their interface allows but should not, one way each, and one
// that behaves. The plan's "Applications" chooses among them:
//
//   sound         one group "s", with its path
//   hollow        gives no snapshot
//   std_thrower   throws a std::runtime_error "tantrum" while it declares its groups
//   odd_thrower   throws an Unruly::Tantrum, which is no std::exception, from each stage's call
//   (empty)       one group "e" under the empty name
//   twin          two plug-ins of this name, with the groups "first" and "second"
//   bare          the group "dressed" with its path, and the group "bare" without any
//   echo          saves the blob of the options unit that it was given as the stream "options"
//
// and those of unruly_ids.h, whose streams or names the archive's index may not carry:
//
//   collider      the streams "k\xFF", "k\xFE", "n" and "n\0x"
//   refused_<i>   the one stream kRefusedIds[i]
//   faithful      streams whose ids the index does carry, as hard as they come
//   c\x01, \xEF\xBF\xBF, \xED\xA0\x80   named by what the index cannot carry
//   changeling    found as "changeling", and "n\0x" once its set-up has begun

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "e2e/unruly_ids.h"
#include "enterprise/common/por/unit_blob.h"
#include "enterprise/dto/application_protection.h"
#include "support/scripted_plugin.h"

namespace Unruly {
namespace {

// Its destructor is code of this module, which must still be loaded when the exception ends.
struct Tantrum {
  std::string why = "odd";
};

void ThrowOnStageCalls(const std::string& call) {
  if (call == "GatherMetadata" || call == "AfterSnapshot" || call == "Commit") throw Tantrum();
}

void ThrowOnDiscovery(const std::string& call) {
  if (call == "DiscoverGroups") throw std::runtime_error("tantrum");
}

void Offer(Core::AddonSink& sink, Testing::PluginScript script) {
  Core::OfferAddon(sink, std::make_unique<Testing::ScriptedPlugin>(std::move(script)));
}

class EchoSnapshot final : public AppAware::Snapshot {
 public:
  explicit EchoSnapshot(Por::UnitBlob options) : options_(std::move(options)) {}

  void AddGroup(const std::string&) override {}
  void* PassThroughOperation(void* argument) override { return argument; }

  void GatherMetadata(AppAware::Archive& archive, AppAware::ProgressControl&) override {
    const auto stream = archive.OpenStream("options", /*must_exist=*/false);
    stream->Write(options_.data(), options_.size());
    if (stream->HasError()) throw stream->TakeError();
  }

  void AfterSnapshot(AppAware::Archive&) override {}
  void ForwardedOperation(void*, void*) override {}
  void Commit(const Drel::Dto::ApplicationProtectionParameters&) override {}

 private:
  const Por::UnitBlob options_;
};

class Echo final : public Core::AddOnImplBase<AppAware::AddOn> {
 public:
  std::string GetName() const override { return "echo"; }
  std::int32_t GetVersion() const override { return 1; }
  void SetRuntime(Runtime::ComponentManager*) override {}
  void SetCredentials(const Common::Credentials&) override {}

  void SetApplicationOptions(const Drel::Dto::ApplicationOptions& options) override {
    Por::UnitBlob blob;
    Por::Util::WriteUnitBlob(options.Branch(), blob);
    const std::lock_guard lock(mutex_);
    options_[std::this_thread::get_id()] = std::move(blob);
  }

  void DiscoverGroups(AppAware::Topology&) override {}

  std::unique_ptr<AppAware::Snapshot> CreateSnapshot() override {
    const std::lock_guard lock(mutex_);
    auto entry = options_.extract(std::this_thread::get_id());
    return std::make_unique<EchoSnapshot>(entry ? std::move(entry.mapped()) : Por::UnitBlob());
  }

 private:
  // By the thread of the stage that is setting it up: stages may run side by side.
  std::mutex mutex_;
  std::map<std::thread::id, Por::UnitBlob> options_;
};

// As the agent found it, and then as the archive would name its view.
class Changeling final : public Core::AddOnImplBase<AppAware::AddOn> {
 public:
  std::string GetName() const override {
    return std::exchange(set_up_, false) ? kChangelingName.text : "changeling";
  }
  std::int32_t GetVersion() const override { return 1; }
  void SetRuntime(Runtime::ComponentManager*) override { set_up_ = true; }
  void SetCredentials(const Common::Credentials&) override {}
  void DiscoverGroups(AppAware::Topology& topology) override { topology.GetNewGroup("g"); }
  std::unique_ptr<AppAware::Snapshot> CreateSnapshot() override {
    return std::make_unique<Testing::ScriptedSnapshot>(script_);
  }

 private:
  // Stages may run side by side, each on its own thread.
  static thread_local bool set_up_;
  const Testing::PluginScript script_{};
};

thread_local bool Changeling::set_up_ = false;

}  // namespace
}  // namespace Unruly

extern "C" __attribute__((visibility("default"))) void LoadAddons(Core::AddonSink* sink) {
  using Unruly::Offer;
  Offer(*sink, {.name = "sound", .groups = {"s"}});
  Offer(*sink, {.name = "hollow", .groups = {"h"}, .gives_no_snapshot = true});
  Offer(*sink, {.name = "std_thrower", .groups = {"t"}, .on_call = Unruly::ThrowOnDiscovery});
  Offer(*sink, {.name = "odd_thrower", .groups = {"o"}, .on_call = Unruly::ThrowOnStageCalls});
  Offer(*sink, {.name = "", .groups = {"e"}});
  Offer(*sink, {.name = "twin", .groups = {"first"}});
  Offer(*sink, {.name = "twin", .groups = {"second"}});
  Offer(*sink, {.name = "bare", .groups = {"dressed"}, .groups_without_paths = {"bare"}});
  Core::OfferAddon(*sink, std::make_unique<Unruly::Echo>());

  for (const auto& [name, ids] : Unruly::kIdPlugins) Offer(*sink, {.name = name, .groups = ids});
  for (std::size_t i = 0; i < std::size(Unruly::kRefusedIds); ++i) {
    Offer(*sink, {.name = "refused_" + std::to_string(i), .groups = {Unruly::kRefusedIds[i].text}});
  }
  for (const auto& name : Unruly::kRefusedNames) Offer(*sink, {.name = name.text, .groups = {"g"}});
  Core::OfferAddon(*sink, std::make_unique<Unruly::Changeling>());
}
