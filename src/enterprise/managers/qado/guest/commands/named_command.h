#pragma once

#include <string>

#include "enterprise/common/por/plain_object.h"
#include "ext/include/runtime/component_manager.h"

namespace AppAware {

// Executes every loaded Command add-on called `name`, in the agent's order, on one copy of
// `parameters`. The answer is a copy of the last one's result, to build the stage's result over.
//
// Throws what an add-on throws, for a null `component_manager`, and when there is no result.
Por::ObjectState RunNamedCommand(const std::string& name, const Por::BaseObject& parameters,
                                 Runtime::ComponentManager* component_manager);

}  // namespace AppAware
