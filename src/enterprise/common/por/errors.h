/*
 * Defines the error codes of the unit model and the one exception type that carries them, so that
 * a handler tells failures apart by code and not by type.
 */
#pragma once

#include <utility>

#include "core/common/error.h"
#include "core/common/error_kind.h"

namespace Por {

namespace Errors {
inline constexpr Common::ErrorCode Internal = 0xFA0001;
// Also what CopyUnit() throws for a source that is too deep, so the code alone does not prove that
// two kinds disagreed.
inline constexpr Common::ErrorCode TypeMismatch = 0xFA000A;
inline constexpr Common::ErrorCode NullUnit = 0xFA000B;
inline constexpr Common::ErrorCode PropertyNotFound = 0xFA000D;
inline constexpr Common::ErrorCode BadPattern = 0xFA000E;
inline constexpr Common::ErrorCode OutOfRange = 0xFA000F;
inline constexpr Common::ErrorCode DifferentProperties = 0xFA0010;
inline constexpr Common::ErrorCode DifferentTypes = 0xFA0011;
inline constexpr Common::ErrorCode DifferentTraits = 0xFA0012;
inline constexpr Common::ErrorCode BadCast = 0xFA0018;
inline constexpr Common::ErrorCode TraitNotUnique = 0xFA001C;
inline constexpr Common::ErrorCode TraitNotFound = 0xFA001D;
inline constexpr Common::ErrorCode ElementNotFound = 0xFA0020;
inline constexpr Common::ErrorCode Corrupted = 0xFA0021;
}  // namespace Errors

// What the unit model throws. It adds nothing to its base, as which other modules catch it.
class ModuleError : public Common::Error {
 public:
  // With the field "TraceLevel".
  ModuleError(Common::ErrorCode code, Common::ErrorText text, Common::LineTag location) noexcept
      : Error(Common::MakeTraceLevelError(code, text, location)) {}

  // Takes over a finished error and adds no field to it. Explicit, so that a plain Common::Error
  // does not turn into a ModuleError unnoticed.
  explicit ModuleError(Common::Error error) noexcept : Error(std::move(error)) {}
};

}  // namespace Por
