#pragma once

#include "core/common/error.h"
#include "enterprise/common/por/name.h"
#include "enterprise/common/por/value_kind.h"

// The errors for a unit that is not of the expected kind. Making one traces the call stack, since
// its location alone does not tell who expected what.
namespace Por::Util::Detail {

Common::Error MakeTypeMismatchError();
Common::Error MakeTypeMismatchError(ValueKind expected, ValueKind actual);
Common::Error MakePropertyTypeMismatchError(const Name& name, ValueKind expected, ValueKind actual);

// Throw the first two as ModuleError.
[[noreturn]] void ThrowStructureMismatch();
[[noreturn]] void ThrowTypeMismatch(ValueKind expected, ValueKind actual);

void LogCallStack(const char* function);

}  // namespace Por::Util::Detail
