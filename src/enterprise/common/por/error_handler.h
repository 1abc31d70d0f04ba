#pragma once

#include "core/common/error.h"
#include "core/common/non_copyable.h"
#include "enterprise/common/por/name.h"
#include "enterprise/common/por/value_kind.h"

namespace Por {

// Hears of the properties that a data object cannot read. It may throw, as the default one does;
// when it returns, the getter goes on with its fallback value.
class ErrorHandler : Common::NonCopyable {
 public:
  virtual ~ErrorHandler() = default;

  virtual void PropertyNotFound(const Name& name) = 0;
  virtual void PropertyTypeMismatch(const Name& name, ValueKind expected, ValueKind actual) = 0;
  virtual void PropertyProcessingError(const Name& name, const Common::Error& cause) = 0;
};

}  // namespace Por
