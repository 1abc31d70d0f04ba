#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/libraries/controls.h"

namespace Tol::Test {

// What the agent's logging library writes, at any level, while `action` runs.
template <class Action>
std::string AgentLogOf(Action action) {
  Host::SetLogThreshold(0);
  testing::internal::CaptureStderr();
  action();
  Host::SetLogThreshold(3);
  return testing::internal::GetCapturedStderr();
}

}  // namespace Tol::Test
