#pragma once

#include <cstdint>
#include <string>

#include "core/common/error.h"
#include "enterprise/common/tol/command/type_declaration_addon.h"
#include "enterprise/core/addons/impl/addon_impl.h"

namespace Tol {

// Declares every type of this module's registry to the agent, in the order of their names. A
// loading trigger offers one at each LoadAddons.
class PlainTypesAddon final : public Core::AddonImpl, public Por::TypeDeclarationAddon {
 public:
  PlainTypesAddon();

  std::string GetName() const override { return "Tol::PlainTypesAddon"; }
  std::int32_t GetVersion() const override { return 1; }

  Common::Error DeclareTypes(Por::TypeDeclarationVisitor& visitor) override;
  std::string Reserved2() const override { return {}; }
};

}  // namespace Tol
