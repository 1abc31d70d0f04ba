#include "enterprise/core/addons/impl/browser.h"

#include "core/common/error.h"
#include "core/common/messages.h"
#include "core/common/trace.h"
#include "enterprise/core/addons/impl/errors.h"
#include "enterprise/core/addons/impl/loader_provider_client.h"

namespace Core {
namespace {

constexpr Common::SourceFile kSource{"enterprise/core/addons/impl/browser"};

}  // namespace

AddonBrowser::AddonBrowser(const std::string& qualifier) { Initialize({}, qualifier); }

void AddonBrowser::Browse(AddonHandler<Addon>& handler) const {
  if (loader_) loader_->Browse(handler);
}

void AddonBrowser::Initialize(const Common::String& name, const std::string& qualifier) {
  try {
    loader_ = GetAddonLoaderProvider().CreateLoader(name, qualifier);
  } catch (const Common::Error& cause) {
    Common::Error error(Errors::BrowserCreation, Messages::CannotCreateAddonBrowser,
                        kSource.At("Initialize", 49));
    Common::TraceError(Common::TraceLevel::HandledFailure, error.SetSubError(cause));
  }
}

}  // namespace Core
