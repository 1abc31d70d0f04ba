#pragma once

#include <ostream>
#include <vector>

#include "core/common/error.h"

namespace Common {

// Lets GoogleTest show an error with its chain.
std::ostream& operator<<(std::ostream& out, const Error& error);

}  // namespace Common

namespace Testing {

// The error that `action` throws, or no error.
template <class Action>
Common::Error ErrorOf(Action&& action) {
  try {
    action();
  } catch (const Common::Error& error) {
    return error;
  }
  return {};
}

// The codes of the chain, head first.
std::vector<Common::ErrorCode> CodesOf(const Common::Error& error);

// An error to inject.
Common::Error MakeError(Common::ErrorCode code, const char16_t* text = u"injected");

}  // namespace Testing
