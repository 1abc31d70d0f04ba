#pragma once

#include <cstddef>
#include <cstdint>

#include "core/common/line_tag.h"
#include "core/common/non_copyable.h"
#include "enterprise/common/por/unit.h"

// How far the operations of the model descend a unit tree.
//
// They recurse once per level, and a unit that another module built may be of any depth. So each
// of them counts its levels and fails past one limit, which the blob reader keeps too, rather than
// run out of stack.
namespace Por::Util {

// The root is on level 1, its elements, properties and traits on level 2.
inline constexpr std::size_t kMaxUnitDepth = 1024;

// Throws Errors::TypeMismatch, "POR: Object internal structure mismatch.", from source.At(function,
// line).
[[noreturn]] void ThrowTooDeep(const Common::SourceFile& source, const char* function,
                               std::uint32_t line);

// Counts one level of a descent in `depth` for as long as it lives. `depth` is the level of the
// unit above, 0 at the root, and must outlive the guard.
class DepthGuard : Common::NonCopyable {
 public:
  // Throws ThrowTooDeep(), and counts nothing, past kMaxUnitDepth. The location goes in pieces, so
  // that a descent that stays within the limit does not build it.
  DepthGuard(std::size_t& depth, const Common::SourceFile& source, const char* function,
             std::uint32_t line)
      : depth_(depth) {
    if (depth_ >= kMaxUnitDepth) [[unlikely]]
      ThrowTooDeep(source, function, line);
    ++depth_;
  }

  ~DepthGuard() { --depth_; }

 private:
  std::size_t& depth_;
};

// Throws ThrowTooDeep() when `unit`, taken to lie below a unit on level `depth`, reaches below
// kMaxUnitDepth. For operations that must fail before they change anything.
void EnsureWithinDepth(const View::Unit& unit, std::size_t depth = 0);

}  // namespace Por::Util
