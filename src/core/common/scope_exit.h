#pragma once

#include <utility>

#include "core/common/non_copyable.h"

namespace Common {

// Runs an action, which must not throw, however the scope is left.
template <class Action>
class [[nodiscard]] ScopeExit : NonCopyable {
 public:
  explicit ScopeExit(Action action) : action_(std::move(action)) {}
  ~ScopeExit() { action_(); }

 private:
  Action action_;
};

}  // namespace Common
