#include "enterprise/common/por/type_registry.h"

#include "core/common/non_copyable.h"

namespace Por {
namespace {

struct ConstructionDynamicContext : Common::NonCopyable {
  virtual ~ConstructionDynamicContext() = default;

  TypeDeclarations declarations;
};

// Built on first use, since the initialisers of other files register their types.
ConstructionDynamicContext& Context() {
  static ConstructionDynamicContext context;
  return context;
}

}  // namespace

void RegisterTypeDeclaration(const Common::String& type_name, TypeDeclarationFunction declare) {
  Context().declarations.insert_or_assign(type_name, declare);
}

TypeDeclarations GetTypeDeclarations() { return Context().declarations; }

}  // namespace Por
