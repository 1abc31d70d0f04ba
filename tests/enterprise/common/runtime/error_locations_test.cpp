// A failed look-up of the agent's components reaches the agent with the location that it knows.

#include <gtest/gtest.h>

#include "enterprise/common/runtime/component_registry.h"
#include "ext/include/locking/lock_manager.h"
#include "host/agent/component_manager.h"
#include "host/agent/connectivity_provider.h"
#include "support/error_sites.h"
#include "support/errors.h"

namespace Runtime {
namespace {

using Testing::ErrorOf;

TEST(ComponentErrors, KeepTheirFixedLocations) {
  Host::ConnectivityProvider connectivity;
  Host::ComponentManager manager;
  // Both ids hold the same object, which is not a lock manager, so a look-up under either one
  // finds a component and then fails at the cast.
  manager.Set(185, &connectivity);
  manager.Set(344, &connectivity);
  const auto components = ComponentManagerRef::Dereference(&manager);
  // Nothing is set under 144 and 4000000000, so these two look-ups end before any cast.
  const auto lock_manager_of = [&](ComponentId id) {
    return ErrorOf([&] { components.GetInterface<Locking::LockManager>(id); });
  };

  constexpr char kRegistry[] = "enterprise/common/runtime/component_registry";
  // The two missing ids share a code and a function and differ in the last number, 67 for 144 and
  // 68 for 4000000000, so the location depends on the id asked for.
  Testing::ExpectErrorSites({
      {ErrorOf([] { ComponentManagerRef::Dereference(nullptr); }), 0x17E0013, kRegistry,
       "Dereference", 33},
      {lock_manager_of(144), 0xAC0002, kRegistry, "MakeNotFoundError", 67},
      {lock_manager_of(4000000000), 0xAC0002, kRegistry, "MakeNotFoundError", 68},
      {lock_manager_of(344), 0x17E0019, kRegistry, "MakeBadCastError", 75},
      {lock_manager_of(185), 0x17E0019, kRegistry, "MakeBadCastError", 76},
  });
}

}  // namespace
}  // namespace Runtime
