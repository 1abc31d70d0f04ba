/*
 * Checks how components are found by ID and cast to an interface through a reference to a
 * component manager. A real manager is filled with a few host objects; one lookup succeeds and the
 * others must raise errors that tell a missing component from one of the wrong type.
 */
#include "enterprise/common/runtime/component_registry.h"

#include <gtest/gtest.h>

#include "host/agent/component_manager.h"
#include "host/agent/connectivity_provider.h"
#include "host/agent/lock_manager.h"
#include "support/errors.h"

namespace Runtime {
namespace {

TEST(ComponentManagerRef, FindsAnInterfaceOrSaysWhatWasWrong) {
  Host::LockManager locks;
  Host::ConnectivityProvider other;
  Host::ComponentManager manager;
  manager.Set(527, &locks);
  // The same object sits under two IDs. It does not provide Locking::LockManager, so both are
  // registered and yet fail the cast.
  manager.Set(185, &other);
  manager.Set(344, &other);
  const auto components = ComponentManagerRef::Dereference(&manager);

  // Without an ID the lookup uses the one tied to the interface, here 527, the only entry holding
  // the lock manager.
  EXPECT_EQ(&components.GetInterface<Locking::LockManager>(), &locks);

  const struct {
    ComponentId id;
    bool registered;
    Common::ErrorCode code;
    // Each case ends at its own source line: missing or wrong type, each with a known component
    // name or just the number.
    std::uint32_t line;
    Common::String text;
  } cases[] = {
      {144, false, 0xAC0002, 67, u"'TaskManagement::TaskManager' cannot be found."},
      {4000000000, false, 0xAC0002, 68, u"Cannot find a component with ID '4000000000'."},
      {344, true, 0x17E0019, 75,
       u"Invalid cast of component 'Core::Sessions::SessionManager' to interface "
       u"'N7Locking11LockManagerE'."},
      {185, true, 0x17E0019, 76,
       u"Invalid cast of component with ID '185' to interface 'N7Locking11LockManagerE'."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // True only means that something is stored under the ID, not that it has the wanted interface.
    EXPECT_EQ(components.IsRegistered(c.id), c.registered);
    const Common::Error error =
        Testing::ErrorOf([&] { components.GetInterface<Locking::LockManager>(c.id); });
    ASSERT_EQ(error.Code(), c.code);
    EXPECT_EQ(error.Message(), c.text);
    EXPECT_EQ(error.Head()->Location.line, c.line);
    EXPECT_STREQ(error.Head()->GetFieldNames(), "$module");
  }
}

TEST(ComponentManagerRef, DereferenceRefusesNull) {
  const Common::Error error = Testing::ErrorOf([] { ComponentManagerRef::Dereference(nullptr); });
  EXPECT_EQ(error.Code(), 0x17E0013U);
  EXPECT_EQ(error.Message(), u"An incorrect component manager has been referenced.");
}

}  // namespace
}  // namespace Runtime
