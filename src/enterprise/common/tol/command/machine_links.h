#pragma once

#include <functional>
#include <map>
#include <memory>

#include "core/common/text.h"
#include "enterprise/common/runtime/link_definition.h"
#include "ext/include/runtime/connectivity_provider.h"

namespace Tol {

// A command's links to other machines, by name: "1", "2" ... in the order of their declaration.
using MachineLinks = std::map<Common::String, std::shared_ptr<Runtime::HostServiceAccessor>>;

// The links that `declare` declares. They connect through `provider`, which must outlive them.
MachineLinks CollectMachineLinks(Runtime::ConnectivityProvider& provider,
                                 const std::function<void(Runtime::LinkDefinition&)>& declare);

}  // namespace Tol
