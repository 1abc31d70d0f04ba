#pragma once

#include <map>

#include "core/common/text.h"
#include "enterprise/common/por/unit_builder.h"

// The declarations from which the agent learns this module's data-transfer types.
namespace Por {

// Writes one type's default unit into the builder.
using TypeDeclarationFunction = Util::UnitBuilderHandle (*)(Util::UnitBuilderHandle builder);
using TypeDeclarations = std::map<Common::String, TypeDeclarationFunction>;

// The last registration of a name wins. There is no lock: call it only while the module loads.
void RegisterTypeDeclaration(const Common::String& type_name, TypeDeclarationFunction declare);

TypeDeclarations GetTypeDeclarations();

}  // namespace Por
