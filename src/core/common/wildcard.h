#pragma once

#include "core/common/text.h"

namespace Common {

// Whether `text` matches `pattern`, in which `many` stands for any run of units and `one` for
// exactly one. Units are compared exactly. An empty pattern matches every text.
bool WildcardMatch(StringView text, StringView pattern, char16_t many, char16_t one);

}  // namespace Common
