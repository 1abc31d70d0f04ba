#include "host/agent/addon_registry.h"

#include <dlfcn.h>

#include <utility>

#include "core/common/error.h"
#include "core/common/text.h"
#include "host/agent/errors.h"

namespace Host {
namespace {

constexpr Common::SourceFile kSource{"host/agent/addon_registry"};

Common::Error LastLoaderError() {
  return {Errors::ModuleNotLoaded, dlerror(), kSource.At("Load", __LINE__)};
}

class Loader final : public Core::AddonsLoader {
 public:
  explicit Loader(AddonRegistry& registry) : registry_(registry) {}

  Common::Error LoadModule(const Common::String& path) override {
    try {
      registry_.Load(Common::ToUtf8(path));
    } catch (const Common::Error& error) {
      return error;
    }
    return {};
  }

  void Browse(Core::AddonHandler<Core::Addon>& handler) override {
    for (const auto& addon : registry_.Addons()) handler.Handle(*addon);
  }

 private:
  AddonRegistry& registry_;
};

}  // namespace

void AddonRegistry::Unload::operator()(void* handle) const { dlclose(handle); }

AddonRegistry::AddonRegistry(std::int32_t trace_level) : trace_level_(trace_level) {}

AddonRegistry::~AddonRegistry() {
  while (!addons_.empty()) addons_.pop_back();
  while (!modules_.empty()) modules_.pop_back();
}

void AddonRegistry::Load(const std::filesystem::path& module) {
  std::unique_ptr<void, Unload> handle(dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!handle) throw LastLoaderError();
  void* entry = dlsym(handle.get(), "LoadAddons");
  if (!entry) throw LastLoaderError();

  // Kept first: the add-ons taken before a failure need their code, and so does the error.
  modules_.push_back(std::move(handle));
  reinterpret_cast<void (*)(Core::AddonSink*)>(entry)(this);
}

void AddonRegistry::Take(std::unique_ptr<Core::Addon>& holder) {
  addons_.push_back(std::move(holder));
  addons_.back()->SetEnvironment({this, trace_level_});
}

std::shared_ptr<Core::AddonsLoader> AddonRegistry::CreateLoader(const Common::String&,
                                                                const std::string&) {
  return std::make_shared<Loader>(*this);
}

}  // namespace Host
