#pragma once

#include <string>

#include "core/common/error.h"
#include "enterprise/common/por/type_registry.h"

// How the agent learns a module's data-transfer types.
namespace Por {

// The agent's. It has no virtual destructor: Declare is its first slot.
class TypeDeclarationVisitor {
 public:
  // `type_name` is UTF-8. The function is valid while its module is loaded.
  virtual void Declare(const std::string& type_name, TypeDeclarationFunction declare) = 0;

 protected:
  ~TypeDeclarationVisitor() = default;
};

class TypeDeclarationAddon {
 public:
  virtual ~TypeDeclarationAddon() = default;

  // Exceptions of the visitor pass through.
  virtual Common::Error DeclareTypes(TypeDeclarationVisitor& visitor) = 0;
  // Only the agent gives it a meaning.
  virtual std::string Reserved2() const = 0;
};

}  // namespace Por
