#include "core/common/error.h"

// The key function: the one virtual table and type information of Common::Error are emitted here.
void Common::Error::DummyVirtualMethod() {}
