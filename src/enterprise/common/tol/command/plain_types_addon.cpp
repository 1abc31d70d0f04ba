#include "enterprise/common/tol/command/plain_types_addon.h"

#include <memory>

#include "core/common/text.h"
#include "enterprise/common/por/type_registry.h"
#include "enterprise/core/addons/impl/controller.h"

namespace Tol {
namespace {

class Trigger final : public Core::AddonLoadingTrigger {
 public:
  void Run(Core::AddonSink& sink) override {
    Core::OfferAddon(sink, std::make_unique<PlainTypesAddon>());
  }
};

// This also brings the controller to life, and with it the logging of the module's traces.
[[gnu::constructor]] void AddTriggerAtLoad() {
  Core::AddLoadingTrigger(std::make_unique<Trigger>());
}

}  // namespace

PlainTypesAddon::PlainTypesAddon() { Register<Por::TypeDeclarationAddon>(this); }

Common::Error PlainTypesAddon::DeclareTypes(Por::TypeDeclarationVisitor& visitor) {
  for (const auto& [name, declare] : Por::GetTypeDeclarations()) {
    visitor.Declare(Common::ToUtf8(name), declare);
  }
  return {};
}

}  // namespace Tol
