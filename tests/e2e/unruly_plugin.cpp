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

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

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
}
